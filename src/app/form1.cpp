/*
 * Builds the main window from fixed twip coordinates and wires each widget to form_, an object
 * constructed around this window. Picks on the drive, folder and file lists, button clicks, mouse
 * moves over the background and file drops all become calls on form_, with Qt strings turned into
 * UTF-16. The remaining methods let form_ read and set the fields, lists and message line, and
 * show boxes, the folder picker, the busy cursor and log windows. RunMainWindow calls Form_Load
 * before showing the window and returns an exit code without showing it when that fails.
 */
#include "app/form1.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <filesystem>
#include <optional>
#include <vector>

#include "app/drive_list.h"
#include "app/file_list.h"
#include "app/folder_list.h"
#include "app/log_window.h"
#include "app/qt_text.h"
#include "platform/platform.h"

namespace m2v::app {
namespace {

// The window was laid out in twips; 15 twips make one device-independent pixel.
constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest pixel by adding half of 15 before dividing: 9090 twips give 606 pixels and
// 6495 give 433.
int Pixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

template <typename W>
W* Make(QWidget* parent, const char* name, int left, int top, int width, int height) {
  // The parent takes ownership, so Qt deletes each widget made here along with the form.
  auto* widget = new W(parent);
  widget->setObjectName(QLatin1String(name));
  // All four values are converted alike; a width of 2415 twips becomes 161 pixels.
  widget->setGeometry(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
  return widget;
}

// Picture1, the frames and the labels all paint the same light grey.
void PaintGrey(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, QColor(192, 192, 192));
  widget->setPalette(palette);
  // Without autoFillBackground a child widget does not paint the palette's Window colour.
  widget->setAutoFillBackground(true);
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const char16_t* caption, int left, int top,
                     int width, int height) {
  auto* frame = Make<QGroupBox>(parent, name, left, top, width, height);
  frame->setTitle(ToQString(caption));
  PaintGrey(frame);
  return frame;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char16_t* caption, int left, int top,
                  int width, int height) {
  auto* label = Make<QLabel>(parent, name, left, top, width, height);
  label->setText(ToQString(caption));
  PaintGrey(label);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char16_t* caption, int left,
                        int top, int width, int height) {
  auto* button = Make<QPushButton>(parent, name, left, top, width, height);
  button->setText(ToQString(caption));
  return button;
}

// The drive-form paths of the files being dragged; none when one of them is no file a
// drive reaches.
std::vector<std::u16string> DroppedFiles(const QMimeData* mime) {
  std::vector<std::u16string> files;
  // Any URL that is not a local file, or a local file with no drive form, empties the whole list,
  // so a drop is taken all or nothing.
  if (mime == nullptr || !mime->hasUrls()) return files;
  for (const QUrl& url : mime->urls()) {
    std::optional<std::u16string> drive_form;
    if (url.isLocalFile()) {
      drive_form = platform::ToDrivePath(std::filesystem::path(url.toLocalFile().toStdU16String()));
    }
    if (!drive_form) return {};
    files.push_back(std::move(*drive_form));
  }
  return files;
}

}  // namespace

Form1::Form1(MessageBoxes& boxes, QWidget* parent) : QWidget(parent), boxes_(boxes), form_(*this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(ToQString(kCaption));
  // Fixed at 606 × 433 pixels; the flags ask for a fixed-size frame and remove the maximise
  // button.
  setFixedSize(Pixels(9090), Pixels(6495));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);

  // Picture1 covers the whole client area and parents every control outside the frames, so its
  // mouse moves reach eventFilter.
  Picture1 = Make<QWidget>(this, "Picture1", 0, 0, 9075, 6495);
  PaintGrey(Picture1);
  // Moves over the background, not over the controls, clear the completion text.
  Picture1->setMouseTracking(true);
  Picture1->installEventFilter(this);

  Frame1 = MakeFrame(Picture1, "Frame1", u"変換元ファイル名選択", 240, 1680, 5175, 2895);
  Dir1 = Make<FolderList>(Frame1, "Dir1", 2640, 420, 2415, 1530);
  Drive1 = Make<DriveList>(Frame1, "Drive1", 2640, 2220, 2415, 390);
  File1 = Make<FileList>(Frame1, "File1", 120, 420, 2415, 2190);
  Frame2 = MakeFrame(Picture1, "Frame2", u"変換先フォルダ名選択", 5580, 1680, 3135, 2895);
  Dir2 = Make<FolderList>(Frame2, "Dir2", 180, 420, 2595, 1530);
  Drive2 = Make<DriveList>(Frame2, "Drive2", 180, 2220, 2595, 390);
  Command1 = MakeButton(Picture1, "Command1", u"実  行", 2520, 5580, 1935, 555);
  Command2 = MakeButton(Picture1, "Command2", u"終  了", 5160, 5580, 2055, 555);
  Text1 = Make<QLineEdit>(Picture1, "Text1", 2400, 300, 6255, 405);
  Label1 = MakeLabel(Picture1, "Label1", u"変換元ファイル名：", 240, 360, 2235, 315);
  Label2 = MakeLabel(Picture1, "Label2", u"変換先フォルダ名：", 240, 960, 2235, 315);
  Text2 = Make<QLineEdit>(Picture1, "Text2", 2400, 900, 6255, 405);
  Frame3 = MakeFrame(Picture1, "Frame3", u"メッセージ", 240, 4740, 8475, 675);
  Label3 = MakeLabel(Frame3, "Label3", u"", 180, 240, 8175, 315);

  // A label that overlaps a text field's left edge lies under it, not over its text.
  Label1->stackUnder(Text1);
  Label2->stackUnder(Text2);

  const QList<QWidget*> tab_order = {Dir1,     Drive1,   File1, Dir2, Drive2,
                                     Command1, Command2, Text1, Text2};
  // Links each widget to the next, so Tab moves from Dir1 through to Text2 in this order.
  for (qsizetype i = 1; i < tab_order.size(); ++i) setTabOrder(tab_order[i - 1], tab_order[i]);

  // Survey files dropped anywhere go to the form; the fields must not take them as text.
  setAcceptDrops(true);
  Text1->setAcceptDrops(false);
  Text2->setAcceptDrops(false);

  // Returns a slot bound to one side, so both drive lists share one conversion.
  const auto choose = [this](Side side) {
    return [this, side](const QString& drive) { form_.ChooseDrive(side, ToU16(drive)); };
  };
  connect(Drive1, &DriveList::chosen, this, choose(Side::kSource));
  connect(Drive2, &DriveList::chosen, this, choose(Side::kDestination));
  connect(Drive1, &DriveList::opening, this, [this] { form_.RereadDrives(Side::kSource); });
  connect(Drive2, &DriveList::opening, this, [this] { form_.RereadDrives(Side::kDestination); });
  // The folder lists call form_ through a callback, so OpenFolder's result goes back to the list
  // that asked.
  Dir1->setOpener(
      [this](const QString& path) { return form_.OpenFolder(Side::kSource, ToU16(path)); });
  Dir2->setOpener(
      [this](const QString& path) { return form_.OpenFolder(Side::kDestination, ToU16(path)); });
  // fileName is read when the signal arrives, so form_ gets the current selection, or an empty
  // name when nothing is selected.
  connect(File1, &FileList::clicked, this, [this] { form_.File1_Click(ToU16(File1->fileName())); });
  connect(File1, &FileList::logAsked, this, [this] { form_.ShowLog(); });
  connect(Command1, &QPushButton::clicked, this, [this] { form_.Command1_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { form_.Command2_Click(); });
}

Form1::~Form1() {
  // The override cursor is application-wide and stacked, so a form destroyed while busy pops the
  // one entry it pushed.
  if (busy_) QApplication::restoreOverrideCursor();
}

void Form1::CentreOnScreen() {
  // When no screen is known, the window is left where it is.
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->geometry();
    // frameGeometry includes the title bar and border, so the whole window, not only its client
    // area, is centred.
    move(area.x() + (area.width() - frameGeometry().width()) / 2,
         area.y() + (area.height() - frameGeometry().height()) / 2);
  }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Picture1 && event->type() == QEvent::MouseMove) {
    // A move that a control let through to its container is still over that control.
    const auto* move = static_cast<QMouseEvent*>(event);
    if (Picture1->childAt(move->position().toPoint()) == nullptr) form_.Picture1_MouseMove();
  }
  // Returns the base result, so the move still reaches Picture1 as usual.
  return QWidget::eventFilter(watched, event);
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
  // An event left unaccepted shows the no-drop cursor, both for files form_ refuses and for files
  // that have no drive form.
  if (form_.AcceptsDrop(DroppedFiles(event->mimeData()))) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
  // The list is rebuilt and checked again when the drop happens rather than carried over from the
  // enter event.
  const std::vector<std::u16string> files = DroppedFiles(event->mimeData());
  if (!form_.AcceptsDrop(files)) return;
  event->acceptProposedAction();
  form_.Drop(files);
}

std::u16string Form1::SourceText() { return ToU16(Text1->text()); }

void Form1::SetSourceText(std::u16string_view text) { Text1->setText(ToQString(text)); }

std::u16string Form1::DestinationText() { return ToU16(Text2->text()); }

void Form1::SetDestinationText(std::u16string_view text) { Text2->setText(ToQString(text)); }

void Form1::SelectDestinationText() {
  Text2->setFocus();
  // Focus comes first so the selection shows at once; selecting from 0 to the length covers the
  // whole text.
  Text2->setSelection(0, static_cast<int>(Text2->text().size()));
}

void Form1::ShowDrives(Side side, const std::vector<std::u16string>& drives, std::size_t current) {
  (side == Side::kSource ? Drive1 : Drive2)->fill(drives, current);
}

void Form1::ShowFolders(Side side, const std::vector<FolderRow>& rows, std::size_t current) {
  (side == Side::kSource ? Dir1 : Dir2)->fill(rows, current);
}

void Form1::ShowFiles(const std::vector<std::u16string>& names) { File1->fill(names); }

void Form1::SetMessageLine(std::u16string_view text) { Label3->setText(ToQString(text)); }

// Lets the window repaint and handle input during long work done by form_.
void Form1::ProcessPendingEvents() { QCoreApplication::processEvents(); }

bool Form1::ShowBox(const BoxContent& box) {
  // Before the window is shown a box stands alone.
  QWidget* parent = isVisible() ? this : nullptr;
  // A box without a title of its own bears the window's caption, as the window does.
  const QString title = ToQString(box.title.empty() ? std::u16string_view(kCaption) : box.title);
  // Returns what boxes_.Show reports, such as the answer to a yes/no box.
  return boxes_.Show(
      parent,
      {.text = ToQString(box.text), .title = title, .icon = box.icon, .yes_no = box.yes_no});
}

std::optional<std::u16string> Form1::PickFolder(std::u16string_view title) {
  const std::optional<QString> folder =
      boxes_.PickFolder(isVisible() ? this : nullptr, ToQString(title));
  if (!folder) return std::nullopt;
  const std::u16string host = ToU16(*folder);
  // A host path that has no drive form is returned as given.
  return platform::ToDrivePath(std::filesystem::path(host)).value_or(host);
}

void Form1::SetBusy(bool busy) {
  // Repeating the same value does nothing, so exactly one override cursor stays pushed while busy
  // and one restore pops it.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void Form1::Close() { close(); }

void Form1::ShowLog(const convert::BoreholeLog& log) {
  // The window is parented to the form, so Qt deletes it with the form at the latest.
  auto* window = new LogWindow(log, this);
  window->show();
}

int RunMainWindow(MessageBoxes& boxes) {
  // The form lives on the stack for the whole event loop; if Form_Load fails, kExitNoPatternFolder
  // is returned and no window is shown.
  Form1 form(boxes);
  if (!form.Form_Load()) return kExitNoPatternFolder;
  form.show();
  return QApplication::exec();
}

}  // namespace m2v::app
