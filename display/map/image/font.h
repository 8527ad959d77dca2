#pragma once
// cFont: one font description. The display creates one and never uses it.
//
// Not built: CreateFromHdc, CreateFamilyFromName (nothing calls them).
#include <QFont>
#include <QString>
#include <memory>

#include "map/image/gdip.h"

class cFont {
 public:
  std::shared_ptr<cGDIP> Gdip;

  // Copies the description; the family is always the generic sans-serif one.
  int CreateFont(const QFont& description, int style, int unit);
  void Dispose() { font_.reset(); }
  int CurErr() const { return lastStatus_; }

  bool Bold() const { return bold_; }
  int Height() const { return 0; }  // written by no member
  bool Italic() const { return italic_; }
  const QString& Name() const { return name_; }
  float Size() const { return size_; }
  int Style() const { return style_; }
  bool Underline() const { return underline_; }
  int Unit() const { return unit_; }
  bool StrikeOut() const { return strikeOut_; }
  const QFont* Handle() const { return font_.get(); }

 private:
  int SetStatus(int status);

  std::unique_ptr<QFont> font_;
  int lastStatus_ = 0;
  bool bold_ = false, italic_ = false, underline_ = false, strikeOut_ = false;
  QString name_;
  float size_ = 0;
  int style_ = 0, unit_ = 0;
};
