/*
 * Shows a survey's borehole log in a Qt window. SheetWidget paints one SheetPage at a zoom and
 * takes a fixed size from it, so the QScrollArea around it supplies the scrolling. LogWindow
 * builds one unpaged sheet from the log and its options, and builds it again when 「白黒」 is toggled.
 * The zoom buttons and Ctrl with the wheel all go through setZoom. Saving builds the sheet again,
 * paged only for PDF, and writes it in the format the file's extension names.
 */
#include "app/log_window.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/qt_text.h"
#include "convert/svg_writer.h"
#include "paint/sheet_painter.h"

namespace m2v::app {

// The page painted at the window's zoom; 1 is the paper's size on a 96 dpi screen.
class SheetWidget : public QWidget {
 public:
  // paintEvent fills the whole rect with white, so Qt need not erase the widget before painting.
  explicit SheetWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

  void setPage(convert::SheetPage page) {
    page_ = std::move(page);
    Resize();
  }
  double zoom() const { return zoom_; }
  void setZoom(double zoom) {
    // Each zoom step multiplies or divides by 1.25, and the clamp stops it at 8 or 0.25 however
    // often the buttons are pressed.
    zoom_ = std::clamp(zoom, 0.25, 8.0);
    Resize();
  }
  // At zoom 1, 96 / 25.4 ≈ 3.78 pixels per millimetre, so a 210 mm wide page is ceil(793.7) = 794
  // pixels wide.
  double PixelsPerMm() const { return zoom_ * 96 / 25.4; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    paint::PaintSheet(painter, page_, PixelsPerMm());
  }

 private:
  void Resize() {
    // The size is fixed to the page, so the scroll area shows scroll bars whenever the page is
    // larger than its viewport. This is called after both a new page and a new zoom.
    setFixedSize(static_cast<int>(std::ceil(page_.width * PixelsPerMm())),
                 static_cast<int>(std::ceil(page_.height * PixelsPerMm())));
    update();
  }

  convert::SheetPage page_;
  double zoom_ = 1;
};

LogWindow::LogWindow(convert::BoreholeLog log, QWidget* parent)
    : QWidget(parent, Qt::Window), log_(std::move(log)) {
  setObjectName(QStringLiteral("LogWindow"));
  // The window deletes itself when closed, so whoever opens it need not keep or free it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("柱状図 - ") + ToQString(log_.file_name));

  save_ = new QPushButton(QStringLiteral("保存"), this);
  save_->setObjectName(QStringLiteral("Save"));
  zoom_out_ = new QPushButton(QStringLiteral("縮小"), this);
  zoom_out_->setObjectName(QStringLiteral("ZoomOut"));
  zoom_in_ = new QPushButton(QStringLiteral("拡大"), this);
  zoom_in_->setObjectName(QStringLiteral("ZoomIn"));
  zoom_text_ = new QLabel(this);
  mono_ = new QCheckBox(QStringLiteral("白黒"), this);
  mono_->setObjectName(QStringLiteral("Mono"));

  sheet_ = new SheetWidget(this);
  sheet_->setObjectName(QStringLiteral("Sheet"));
  scroll_ = new QScrollArea(this);
  scroll_->setWidget(sheet_);
  scroll_->setBackgroundRole(QPalette::Dark);
  // Wheel events reach the viewport, not the window. The filter sees them before the scroll area
  // scrolls.
  scroll_->viewport()->installEventFilter(this);

  auto* bar = new QHBoxLayout;
  bar->addWidget(save_);
  bar->addSpacing(12);
  bar->addWidget(zoom_out_);
  bar->addWidget(zoom_in_);
  bar->addWidget(zoom_text_);
  bar->addSpacing(12);
  bar->addWidget(mono_);
  bar->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(scroll_);

  connect(save_, &QPushButton::clicked, this, &LogWindow::Save);
  connect(zoom_in_, &QPushButton::clicked, this, [this] { setZoom(zoom() * 1.25); });
  connect(zoom_out_, &QPushButton::clicked, this, [this] { setZoom(zoom() / 1.25); });
  connect(mono_, &QCheckBox::toggled, this, [this](bool mono) {
    // setPage keeps zoom_, so toggling 「白黒」 keeps the zoom and changes only the colours.
    options_.mono = mono;
    Rebuild();
  });
  Rebuild();
  // Runs after Rebuild so that the label shows "100%" for the page just built.
  setZoom(1);
  resize(1100, 900);
}

double LogWindow::zoom() const { return sheet_->zoom(); }

void LogWindow::setZoom(double zoom) {
  sheet_->setZoom(zoom);
  // The label shows the clamped zoom. Three presses of 拡大 give 1.25³ ≈ 1.953, shown as "195%".
  zoom_text_->setText(QString::number(std::lround(sheet_->zoom() * 100)) + QStringLiteral("%"));
}

void LogWindow::Rebuild() {
  convert::LogOptions options = options_;
  // The screen shows a single unpaged page, so only the first page built is used.
  options.paged = false;
  sheet_->setPage(convert::BuildLogSheet(log_, options).front());
}

bool LogWindow::eventFilter(QObject* watched, QEvent* event) {
  // Ctrl and the wheel zoom, as in viewers.
  if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      // 0.8 is 1 / 1.25, so one notch up and one notch down bring back the same zoom.
      setZoom(zoom() * (wheel->angleDelta().y() > 0 ? 1.25 : 0.8));
      // Returning true keeps the scroll area from also scrolling on a Ctrl-wheel.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool LogWindow::SaveTo(const QString& file) {
  // The text after the last dot, lowercased: "B-1.PDF" gives "pdf". A name with no dot gives the
  // whole name, which matches no format and returns false.
  const QString suffix = file.section(QLatin1Char('.'), -1).toLower();
  convert::LogOptions options = options_;
  // Only PDF is split into pages. SVG and PNG take the first page of an unpaged build, so the
  // whole log goes into one image.
  options.paged = suffix == QStringLiteral("pdf");
  const std::vector<convert::SheetPage> pages = convert::BuildLogSheet(log_, options);
  std::string bytes;
  if (suffix == QStringLiteral("svg")) {
    bytes = convert::SheetSvg(pages.front());
  } else if (suffix == QStringLiteral("pdf")) {
    bytes = paint::SheetPdf(pages);
  } else if (suffix == QStringLiteral("png")) {
    bytes = paint::SheetPng(pages.front());
  } else {
    return false;
  }
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
  // leaves any existing file as it was.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write(bytes.data(), static_cast<qint64>(bytes.size()));
  return out.commit();
}

void LogWindow::Save() {
  QString stem = ToQString(log_.file_name);
  // The suggested name drops the last extension: "B-1.ddf" becomes "B-1". A name without a dot is
  // kept whole.
  stem = stem.left(stem.lastIndexOf(QLatin1Char('.')) < 0 ? stem.size()
                                                          : stem.lastIndexOf(QLatin1Char('.')));
  QString filter = QStringLiteral("PDF (*.pdf)");
  const QString file = QFileDialog::getSaveFileName(
      this, QStringLiteral("柱状図の保存"), stem + QStringLiteral(".pdf"),
      QStringLiteral("PDF (*.pdf);;SVG (*.svg);;PNG (*.png)"), &filter);
  if (file.isEmpty()) return;
  QString chosen = file;
  // The filter's extension is added only when the name lacks one of the three. "log" under the SVG
  // filter becomes "log.svg", and "log.txt" under PDF becomes "log.txt.pdf".
  if (!chosen.contains(QRegularExpression(QStringLiteral("\\.(pdf|svg|png)$"),
                                          QRegularExpression::CaseInsensitiveOption))) {
    chosen += filter.startsWith(QStringLiteral("SVG"))   ? QStringLiteral(".svg")
              : filter.startsWith(QStringLiteral("PNG")) ? QStringLiteral(".png")
                                                         : QStringLiteral(".pdf");
  }
  if (!SaveTo(chosen)) {
    QMessageBox::warning(this, windowTitle(), chosen + QStringLiteral("\n保存できません。"));
  }
}

}  // namespace m2v::app
