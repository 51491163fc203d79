/*
 * Builds and runs a modal dialog that picks a codec and a quality for movie writing, with an
 * optional scaled preview. ShowCompressionDialog fills a list from OfferedCodecs with the current
 * codec preselected. It copies the choice back into `settings` only when the user accepts;
 * cancelling, having no GUI application, or having no codecs leaves them unchanged.
 */
#include "platform/ui/compression_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QSlider>
#include <QVBoxLayout>

#include "platform/media/picture_qt.h"

namespace platform {
namespace {

constexpr int kPreviewWidth = 320, kPreviewHeight = 240;

// The label keeps its 320x240 minimum even without a picture, so the layout is the same either
// way. A picture is fitted inside that box without distortion; e.g. 1920x1080 becomes 320x180.
QLabel* MakePreview(const Picture* preview, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setMinimumSize(kPreviewWidth, kPreviewHeight);
  if (preview && !ImageOf(*preview).isNull()) {
    label->setPixmap(QPixmap::fromImage(ImageOf(*preview))
                         .scaled(kPreviewWidth, kPreviewHeight, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation));
  }
  return label;
}

QListWidget* MakeCodecList(const std::vector<CodecChoice>& codecs, const std::string& current,
                           QWidget* parent) {
  auto* list = new QListWidget(parent);
  for (const auto& codec : codecs) {
    list->addItem(QString::fromStdString(codec.name));
    // Rows follow the order of `codecs`, so a row maps back to codecs[row].id after the dialog. If
    // ids repeat, the last match is selected.
    if (codec.id == current) list->setCurrentRow(list->count() - 1);
  }
  // An unknown current codec falls back to the first offered one, so accepting always yields a
  // listed codec.
  if (list->currentRow() < 0 && list->count() > 0) list->setCurrentRow(0);
  return list;
}

}  // namespace

bool ShowCompressionDialog(const Picture* preview, CompressionSettings& settings) {
  // Without a QApplication no widget can be made, so the call reports the same as a cancel.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  std::vector<CodecChoice> codecs = OfferedCodecs();
  if (codecs.empty()) return false;

  // The dialog lives on the stack; every widget and layout below is owned by it, directly or
  // through its layout, and goes with it.
  QDialog dialog;
  dialog.setWindowTitle("Compression Settings");
  auto* codecList = MakeCodecList(codecs, settings.codec, &dialog);
  auto* quality = new QSlider(Qt::Horizontal, &dialog);
  quality->setRange(0, 100);
  quality->setValue(settings.quality);
  auto* qualityValue = new QLabel(QString::number(settings.quality), &dialog);
  // The value label is the connection's context, so the lambda is dropped together with it.
  QObject::connect(quality, &QSlider::valueChanged, qualityValue,
                   [qualityValue](int value) { qualityValue->setText(QString::number(value)); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* qualityRow = new QHBoxLayout();
  qualityRow->addWidget(new QLabel("Quality:", &dialog));
  qualityRow->addWidget(quality, 1);
  qualityRow->addWidget(qualityValue);
  auto* choices = new QVBoxLayout();
  choices->addWidget(new QLabel("Compressor:", &dialog));
  choices->addWidget(codecList, 1);
  choices->addLayout(qualityRow);
  auto* columns = new QHBoxLayout();
  columns->addLayout(choices, 1);
  columns->addWidget(MakePreview(preview, &dialog));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(columns);
  layout->addWidget(buttons);

  if (dialog.exec() != QDialog::Accepted) return false;
  int row = codecList->currentRow();
  // The bounds check guards the index into `codecs`; the quality is taken as the slider's 0..100
  // value.
  if (row >= 0 && row < int(codecs.size())) settings.codec = codecs[row].id;
  settings.quality = quality->value();
  return true;
}

}  // namespace platform
