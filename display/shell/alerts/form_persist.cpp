/*
 * Shows the small alert window that a key press, a click or the close button dismisses. All of
 * these end in closeEvent, which clears AlertPersist and so stops formMain::Persist_Check from
 * replaying the sound. While visible, the window asks for the focus back when it loses it, so that
 * key presses keep reaching it.
 */
#include "shell/alerts/form_persist.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QStyle>

#include "shell/module1.h"

formPersist::formPersist(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  // Closing destroys the window, which empties the QPointer in AlertSignal; the next persistent
  // alert then builds a new one.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("  wandorel -- alert"));
  setFixedSize(4860 / 15, 900 / 15);
  auto* picture = new QLabel(this);
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  Label1 = new QLabel(QStringLiteral("Click mouse or press any key to disable alert sound"), this);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);
  QFont font = Label1->font();
  font.setPointSize(12);
  font.setBold(true);
  Label1->setFont(font);
  Label1->installEventFilter(this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->addWidget(picture);
  layout->addWidget(Label1, 1);
  setFocusPolicy(Qt::StrongFocus);
}

void formPersist::Form_Load(const QRect& mainWindow, bool mainWindowNormal, const QRect& workArea) {
  const QRect base = mainWindowNormal ? mainWindow : workArea;
  // Centers the window, 324 by 60, on the base: a 1920 by 1080 work area at 0,0 gives 798,510.
  move(base.left() + (base.width() - width()) / 2, base.top() + (base.height() - height()) / 2);
}

bool formPersist::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
      event->accept();
      close();
      return true;
    case QEvent::WindowDeactivate:
    case QEvent::FocusOut:
      // One loss of focus can bring both events; the flag lets only one RetakeFocus be queued, and
      // queuing lets the focus change finish first.
      if (isVisible() && !retakePending_) {
        retakePending_ = true;
        QMetaObject::invokeMethod(this, &formPersist::RetakeFocus, Qt::QueuedConnection);
      }
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

bool formPersist::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label1 && event->type() == QEvent::MouseButtonPress) {
    close();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void formPersist::RetakeFocus() {
  retakePending_ = false;
  // An open dialog or popup menu keeps the focus, since taking it back would disturb its input.
  if (!isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
  activateWindow();
  setFocus();
}

void formPersist::closeEvent(QCloseEvent* event) {
  Module1::AlertPersist = false;
  event->accept();
}
