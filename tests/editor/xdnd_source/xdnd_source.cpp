// A small X client for the drop test, speaking plain Xlib so that the program under test sees
// what a file manager sends:
//   xdnd_source drop <window> <x> <y> <path>...
//     drags the files as text/uri-list onto the window at (x, y) through the XDND protocol;
//     exit 0 when the target took the drop and finished, 1 when it refused, 2 on a timeout.
//   xdnd_source drop-with-text <window> <x> <y> <path>...
//     the same, offering the uri list as plain text too, as most file managers do.
//   xdnd_source color <window> <x> <y> <width> <height>
//     prints "R G B" of the commonest pixel colour in that part of the window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/select.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Atoms {
  Atom aware, selection, enter, position, status, drop, finished, leave, actionCopy, uriList, textUtf8, text;
  explicit Atoms(Display* d)
      : aware(XInternAtom(d, "XdndAware", False)),
        selection(XInternAtom(d, "XdndSelection", False)),
        enter(XInternAtom(d, "XdndEnter", False)),
        position(XInternAtom(d, "XdndPosition", False)),
        status(XInternAtom(d, "XdndStatus", False)),
        drop(XInternAtom(d, "XdndDrop", False)),
        finished(XInternAtom(d, "XdndFinished", False)),
        leave(XInternAtom(d, "XdndLeave", False)),
        actionCopy(XInternAtom(d, "XdndActionCopy", False)),
        uriList(XInternAtom(d, "text/uri-list", False)),
        textUtf8(XInternAtom(d, "text/plain;charset=utf-8", False)),
        text(XInternAtom(d, "text/plain", False)) {}
};

std::string FileUri(const std::filesystem::path& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : std::filesystem::absolute(path).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += char(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

// The next event, waiting until the deadline; false on a timeout.
bool NextEvent(Display* d, XEvent& event, Clock::time_point deadline) {
  while (XPending(d) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(d), &fds);
    timeval wait{long(left.count() / 1000000), long(left.count() % 1000000)};
    select(ConnectionNumber(d) + 1, &fds, nullptr, nullptr, &wait);
  }
  XNextEvent(d, &event);
  return true;
}

// A server timestamp, from a property change on our own window.
Time ServerTime(Display* d, Window own) {
  const unsigned char nothing = 0;
  XChangeProperty(d, own, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &nothing, 0);
  XEvent event;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (NextEvent(d, event, deadline))
    if (event.type == PropertyNotify && event.xproperty.window == own) return event.xproperty.time;
  return CurrentTime;
}

void SendMessage(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = d;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  long* l = event.xclient.data.l;
  l[0] = l0, l[1] = l1, l[2] = l2, l[3] = l3, l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &event);
  XFlush(d);
}

// Hands the uri list to whoever asks for the drag's data, in any type the drag offers.
void AnswerSelectionRequest(Display* d, const std::vector<Atom>& offered, const XSelectionRequestEvent& request,
                            const std::string& uris) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = d;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  if (std::find(offered.begin(), offered.end(), request.target) != offered.end()) {
    const Atom property = request.property != None ? request.property : request.target;
    XChangeProperty(d, request.requestor, property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(uris.data()), int(uris.size()));
    reply.xselection.property = property;
  }
  XSendEvent(d, request.requestor, False, NoEventMask, &reply);
  XFlush(d);
}

int Drop(Display* d, Window target, int x, int y, const std::vector<std::string>& paths, bool withText) {
  const Atoms atoms(d);
  std::vector<Atom> offered{atoms.uriList};
  if (withText) offered.insert(offered.end(), {atoms.textUtf8, atoms.text});
  offered.resize(3, None);  // the enter message names up to three types
  std::string uris;
  for (const std::string& path : paths) uris += FileUri(path) + "\r\n";

  const Window root = DefaultRootWindow(d);
  const Window own = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, own, PropertyChangeMask);
  const Time now = ServerTime(d, own);
  XSetSelectionOwner(d, atoms.selection, own, now);

  int rootX = 0, rootY = 0;
  Window child = None;
  XTranslateCoordinates(d, target, root, x, y, &rootX, &rootY, &child);
  constexpr long kVersion = 5;
  SendMessage(d, target, atoms.enter, long(own), kVersion << 24, long(offered[0]), long(offered[1]),
              long(offered[2]));
  SendMessage(d, target, atoms.position, long(own), 0, (long(rootX) << 16) | rootY, long(now), long(atoms.actionCopy));

  XEvent event;
  auto deadline = Clock::now() + std::chrono::seconds(10);
  bool accepted = false, answered = false;
  while (!answered && NextEvent(d, event, deadline)) {
    // The target may read the data before it answers, as file managers allow.
    if (event.type == SelectionRequest) AnswerSelectionRequest(d, offered, event.xselectionrequest, uris);
    if (event.type == ClientMessage && event.xclient.message_type == atoms.status) {
      answered = true;
      accepted = (event.xclient.data.l[1] & 1) != 0;
    }
  }
  if (!answered) return 2;
  if (!accepted) {
    SendMessage(d, target, atoms.leave, long(own), 0, 0, 0, 0);
    return 1;
  }
  SendMessage(d, target, atoms.drop, long(own), 0, long(now), 0, 0);
  deadline = Clock::now() + std::chrono::seconds(20);
  while (NextEvent(d, event, deadline)) {
    if (event.type == SelectionRequest) AnswerSelectionRequest(d, offered, event.xselectionrequest, uris);
    if (event.type == ClientMessage && event.xclient.message_type == atoms.finished)
      return (event.xclient.data.l[1] & 1) != 0 ? 0 : 1;
  }
  return 2;
}

int Color(Display* d, Window window, int x, int y, int width, int height) {
  XImage* image = XGetImage(d, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (image == nullptr) return 3;
  std::map<unsigned long, int> counts;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) ++counts[XGetPixel(image, column, row)];
  unsigned long commonest = 0;
  int best = -1;
  for (const auto& [pixel, count] : counts)
    if (count > best) commonest = pixel, best = count;
  auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
    return mask == 0 ? 0 : int(((pixel >> shift) & mask) * 255 / mask);
  };
  std::printf("%d %d %d\n", channel(commonest, image->red_mask), channel(commonest, image->green_mask),
              channel(commonest, image->blue_mask));
  XDestroyImage(image);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool drop = mode == "drop" || mode == "drop-with-text";
  if (!(drop && argc >= 6) && !(mode == "color" && argc == 7)) {
    std::fprintf(stderr,
                 "usage: xdnd_source drop|drop-with-text <window> <x> <y> <path>... | color <window> <x> <y> <w> <h>\n");
    return 4;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 3;
  const Window window = std::strtoul(argv[2], nullptr, 0);
  const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
  int result = 0;
  if (drop)
    result = Drop(d, window, x, y, std::vector<std::string>(argv + 5, argv + argc), mode == "drop-with-text");
  else
    result = Color(d, window, x, y, std::atoi(argv[5]), std::atoi(argv[6]));
  XCloseDisplay(d);
  return result;
}
