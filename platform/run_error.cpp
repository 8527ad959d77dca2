#include "run_error.h"

RunError::RunError(int number, QString description)
    : std::runtime_error(description.toStdString()), number_(number), description_(std::move(description)) {}

RunError::RunError(int number) : RunError(number, DescriptionOf(number)) {}

QString RunError::DescriptionOf(int number) {
  switch (number) {
    case kErrInvalidArgument: return QStringLiteral("Invalid procedure call or argument");
    case kErrOverflow: return QStringLiteral("Overflow");
    case kErrIndexOutOfRange: return QStringLiteral("Subscript out of range");
    case kErrFileNotFound: return QStringLiteral("File not found");
    case kErrPathFileAccess: return QStringLiteral("Path/File access error");
    case kErrPathNotFound: return QStringLiteral("Path not found");
    default: return QStringLiteral("Application-defined or object-defined error");
  }
}
