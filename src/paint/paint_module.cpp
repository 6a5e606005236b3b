/*
 * Exports the paint module's entry points. The loader gets a session from m2v_paint_open, passes
 * it to the PDF and PNG calls, and frees it with m2v_paint_close. The session only keeps the
 * QGuiApplication alive while painting.
 */
#include "paint/paint_module.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "paint/sheet_painter.h"

namespace m2v::paint {

struct PaintSession {
  std::unique_ptr<QGuiApplication> application;
};

}  // namespace m2v::paint

using m2v::paint::PaintSession;

extern "C" {

// `argc` and `argv` must outlive the session, as Qt's application object asks.
PaintSession* m2v_paint_open(int* argc, char** argv) {
  // An unset platform becomes offscreen, so no display is needed; a value already set is kept.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  auto session = std::make_unique<PaintSession>();
  session->application = std::make_unique<QGuiApplication>(*argc, argv);
  return session.release();
}

void m2v_paint_close(PaintSession* session) { delete session; }

std::string m2v_paint_pdf(PaintSession*, const std::vector<m2v::convert::SheetPage>& pages) {
  return m2v::paint::SheetPdf(pages);
}

std::string m2v_paint_png(PaintSession*, const m2v::convert::SheetPage& page) {
  return m2v::paint::SheetPng(page);
}
}
