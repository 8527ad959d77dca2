#pragma once
// Run-time failures carry a number and a description, like the error numbers the programs
// show in their messages: 5 invalid argument, 6 overflow, 9 index out of range,
// 13 type mismatch, 53 file not found, 75 path/file access error, 76 path not found.
#include <QString>
#include <stdexcept>

enum RunErrorNumber : int {
  kErrInvalidArgument = 5,
  kErrOverflow = 6,
  kErrIndexOutOfRange = 9,
  kErrTypeMismatch = 13,
  kErrFileNotFound = 53,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
};

class RunError : public std::runtime_error {
 public:
  RunError(int number, QString description);
  explicit RunError(int number);  // with the standard description of that number

  int Number() const { return number_; }
  const QString& Description() const { return description_; }

  static QString DescriptionOf(int number);

 private:
  int number_;
  QString description_;
};
