#pragma once
// The map page's messages: the page navigates to PageSignalPrefix followed by a letter and its
// arguments; formMain::WB_BeforeNavigate2 handles each one and cancels it. Malformed arguments
// (a number that does not convert, a message too short for its fields) change nothing.
#include <QString>
#include <cstdint>
#include <optional>

namespace PageBridge {

struct PageMessage {
  QChar letter;
  QString arguments;  // as they came, still percent-encoded
};

// The message of a navigation, or none when the address does not start with the prefix. Both
// sides are compared as the engine reports addresses (scheme and host in lower case, http's
// port 80 dropped); the rest is compared as it is.
std::optional<PageMessage> MessageOf(const QString& url, const QString& prefix);

// Whole numbers may carry a sign and blanks or leading zeros; decimals use ".".
std::optional<int32_t> WholeNumber(const QString& text);
std::optional<double> DecimalNumber(const QString& text);

}  // namespace PageBridge

namespace Module1 {
// Origin 1: the page reported the zoom ("Z"); 2: a tile request carried it ("T").
void ZoomChange(int32_t NewZoom, int32_t Origin);
void MapCenterChange(const QString& Text);
// Every "%" and two hex digits becomes the character of that code (0-255).
QString URLDecode(const QString& Text);
// The signalling address of the page: "http://" + page host + "/dummy/".
QString SignalPrefix();
}  // namespace Module1
