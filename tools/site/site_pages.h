#pragma once
// The site's fixed pages.
#include <QByteArray>

namespace SitePages {
QByteArray BasePage();
QByteArray FaqPage();
}  // namespace SitePages
