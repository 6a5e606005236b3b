#pragma once

// The log view: the survey's borehole log in a window of its own, scrollable and zoomable,
// with 「保存」 to SVG, PDF or PNG. It paints the sheet the core draws, as every output does.

#include <QWidget>

#include <string>
#include <vector>

#include "convert/borehole_log.h"
#include "convert/log_sheet.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace m2v::app {

class SheetWidget;

class LogWindow : public QWidget {
  Q_OBJECT

 public:
  explicit LogWindow(convert::BoreholeLog log, QWidget* parent = nullptr);

  // Writes the log by the file's extension (.svg, .pdf, .png); false when it cannot.
  bool SaveTo(const QString& file);
  double zoom() const;
  void setZoom(double zoom);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Rebuild();
  void Save();

  convert::BoreholeLog log_;
  convert::LogOptions options_;
  SheetWidget* sheet_;
  QScrollArea* scroll_;
  QPushButton* save_;
  QPushButton* zoom_in_;
  QPushButton* zoom_out_;
  QCheckBox* mono_;
  QLabel* zoom_text_;
};

}  // namespace m2v::app
