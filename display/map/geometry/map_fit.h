#pragma once
// What the page bridge needs of the fits.
namespace Module1 {
// The page reported "S" "1": a first positioning that waited for it goes to TxtL now.
void WritePendingPageFit();
}  // namespace Module1
