#include "TextMeasurer.h"

TextMeasurer::~TextMeasurer() = default;
