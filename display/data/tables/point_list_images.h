#pragma once
// The 21 small pictures of the data point list, 12 x 12 on white: 1-16 an arrow towards the
// 16 compass points (north first, clockwise), 17 both contact rings (blue and red), 18 the red
// ring, 19 the blue ring, 20 blank, 21 a cross for a unit standing still.
#include <QImage>

inline constexpr int kPointListImageCount = 21;

// Image 1..21; any other number gives a blank picture.
QImage PointListImage(int number);

// The heading picture for a speed-and-heading word and the speed as shown (its text read back).
int HeadingImageNumber(int32_t speedHeading, double shownSpeed);
// The contact-marks picture: bits 10 and 11 of the word.
int ContactImageNumber(int32_t speedHeading);
