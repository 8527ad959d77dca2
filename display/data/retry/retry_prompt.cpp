// formMain.AskRetryAfterError: shows the retry window and waits, processing events, for an
// answer or the program's end. A prompt that comes while one waits shares the window.
#include "data/retry/retry_prompt.h"

#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include "data/module1_data.h"
#include "data/retry/form_retry_after_error.h"
#include "shell/form_main.h"
#include "shell/module1.h"

DefaultInstance<FormRetryAfterError>& RetryWindow() {
  static DefaultInstance<FormRetryAfterError> window;
  return window;
}

bool formMain::AskRetryAfterError(const QString& Code, const QString& Message) {
  ++Module1::RetryErrorCount;
  if (RetryAnswerer) return !Module1::Closing && RetryAnswerer(Code, Message);
  FormRetryAfterError& window = RetryWindow().Get();
  window.SetErrorText(QStringLiteral("Error ") + Code + QLatin1Char('-') + QString::number(Module1::RetryErrorCount) +
                      QStringLiteral(": ") + Message);
  // Parentless, so disabling the main window leaves it usable; kept above its owner.
  window.winId();
  if (windowHandle()) window.windowHandle()->setTransientParent(windowHandle());
  window.move(geometry().center() - window.rect().center());
  window.show();
  window.raise();

  QEventLoop wait;
  QTimer poll;
  const auto check = [&wait] {
    if (!Module1::RetryAnswer.isEmpty() || Module1::Closing) wait.quit();
  };
  connect(&poll, &QTimer::timeout, &wait, check);
  connect(&window, &FormRetryAfterError::Answered, &wait, check);
  poll.start(50);
  if (Module1::RetryAnswer.isEmpty() && !Module1::Closing) wait.exec();
  return Module1::RetryAnswer == QLatin1String("Retry");
}
