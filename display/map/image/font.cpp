/*
 * Copies a QFont's attributes into plain fields beside an owned QFont, and records the status.
 */
#include "map/image/font.h"

int cFont::SetStatus(int status) {
  lastStatus_ = status;
  if (status != GdipStatus::Ok && Gdip) Gdip->Error(status, QStringLiteral("cFont"));
  return status;
}

int cFont::CreateFont(const QFont& description, int style, int unit) {
  name_ = description.family();
  bold_ = description.bold();
  italic_ = description.italic();
  underline_ = description.underline();
  strikeOut_ = description.strikeOut();
  size_ = static_cast<float>(description.pointSizeF());
  style_ = style;
  unit_ = unit;
  font_ = std::make_unique<QFont>(description);
  // The hint only guides Qt's substitution when the family is missing; name_ keeps the family as
  // given.
  font_->setStyleHint(QFont::SansSerif);
  return SetStatus(GdipStatus::Ok);
}
