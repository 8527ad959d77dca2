/*
 * Builds numbered run-time errors, looking up the description when the caller gives just a number.
 */
#include "run_error.h"

// The base class is initialised first, so the text is converted for what() before the description
// is moved from.
RunError::RunError(int number, QString description)
    : std::runtime_error(description.toStdString()), number_(number), description_(std::move(description)) {}

RunError::RunError(int number) : RunError(number, DescriptionOf(number)) {}

QString RunError::DescriptionOf(int number) {
  static const struct {
    int number;
    const char* text;
  } kDescriptions[] = {
      {kErrInvalidArgument, "Invalid procedure call or argument"},
      {kErrOverflow, "Overflow"},
      {kErrIndexOutOfRange, "Subscript out of range"},
      {kErrTypeMismatch, "Type mismatch"},
      {kErrFileNotFound, "File not found"},
      {kErrPathFileAccess, "Path/File access error"},
      {kErrPathNotFound, "Path not found"},
  };
  for (const auto& d : kDescriptions)
    if (d.number == number) return QString::fromLatin1(d.text);
  // Numbers outside the table get this general text: 53 gives "File not found", 7 ends up here.
  return QStringLiteral("Application-defined or object-defined error");
}
