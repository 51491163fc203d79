// The help window's text laid out and drawn at the sizes "+" steps through, each against the
// default size in the same run: where the cost starts to grow is where "+" must stop. The last
// line gives the ratio at the largest size "+" reaches.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/help_window.h"

namespace {

constexpr double kDefaultSize = 12;
// Well past the largest size, yet short of the sizes that take minutes.
constexpr double kLargestMeasured = 1000;

double LayOutAndDraw(helpwindow& help, double size) {
  const auto start = std::chrono::steady_clock::now();
  help.SetTextSize(size);
  QTextEdit* text = help.TextArea1();
  text->document()->documentLayout()->documentSize();
  text->viewport()->grab();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Ratio {
  double median = 0, low = 0, high = 0;
};

// Alternating pairs after a warm-up; the reference is the default size.
Ratio RatioToDefault(helpwindow& help, double size) {
  LayOutAndDraw(help, kDefaultSize);
  LayOutAndDraw(help, size);
  std::vector<double> ratios;
  for (int pair = 0; pair < 5; ++pair) {
    const double reference = LayOutAndDraw(help, kDefaultSize);
    const double measured = LayOutAndDraw(help, size);
    ratios.push_back(measured / std::max(reference, 1e-6));
  }
  std::sort(ratios.begin(), ratios.end());
  return {ratios[ratios.size() / 2], ratios.front(), ratios.back()};
}

// The step "+" takes, without its stop.
double Unbounded(double size) {
  const int s = int(size);
  const int n = int(s * 1.1);
  return n == s ? s + 1 : n;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  helpwindow help;
  help.show();
  std::printf("%8s %10s %10s %10s\n", "pixels", "ratio", "lowest", "highest");
  for (double size = kDefaultSize; size <= kLargestMeasured; size = Unbounded(size)) {
    const Ratio ratio = RatioToDefault(help, size);
    std::printf("%8.0f %10.2f %10.2f %10.2f%s\n", size, ratio.median, ratio.low, ratio.high,
                size == kLargestHelpTextSize ? "  <- largest" : "");
    std::fflush(stdout);
  }
  const Ratio largest = RatioToDefault(help, kLargestHelpTextSize);
  std::printf("RESULT help_layout_largest_size %d\n", kLargestHelpTextSize);
  std::printf("RESULT help_layout_largest_ratio %.2f\n", largest.median);
  return 0;
}
