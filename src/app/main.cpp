#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/form1.h"
#include "app/message_boxes.h"
#include "common/version.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("mirta2vesk"));
  QApplication::setApplicationVersion(QStringLiteral(M2V_VERSION));
  // Every text of the program is Japanese; Qt's own dialogs (the folder picker, the log's
  // save dialog) speak it too, whatever the desktop's language.
  QTranslator qt_texts;
  if (qt_texts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_texts);
  }
  m2v::app::QtMessageBoxes boxes;
  return m2v::app::RunMainWindow(boxes);
}
