#include "app/file_list.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

#include "app/qt_text.h"

namespace m2v::app {

FileList::FileList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    if (!selectedItems().isEmpty()) emit clicked();
  });
}

void FileList::fill(const std::vector<std::u16string>& names) {
  // A new listing starts with nothing selected, and that is no click.
  const QSignalBlocker quiet(this);
  clear();
  for (const std::u16string& name : names) addItem(ToQString(name));
}

QString FileList::fileName() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? QString() : selected.front()->text();
}

void FileList::mousePressEvent(QMouseEvent* event) {
  const QListWidgetItem* before = selectedItems().isEmpty() ? nullptr : selectedItems().front();
  QListWidget::mousePressEvent(event);
  // A click on the file already selected changes no selection but is still a click.
  if (before != nullptr && itemAt(event->position().toPoint()) == before) emit clicked();
}

void FileList::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) != nullptr) {
    emit logAsked();
  }
}

void FileList::contextMenuEvent(QContextMenuEvent* event) {
  QListWidgetItem* item = itemAt(event->pos());
  if (item == nullptr) return;
  // The menu is for the file under the pointer: it becomes the source first.
  if (!item->isSelected()) {
    item->setSelected(true);
  } else {
    emit clicked();
  }
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("File1Menu"));
  connect(menu.addAction(QStringLiteral("柱状図を表示")), &QAction::triggered, this,
          &FileList::logAsked);
  menu.exec(event->globalPos());
}

}  // namespace m2v::app
