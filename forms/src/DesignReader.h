// Builds a form's components from its design and binds their events to the form's handlers.
#pragma once

#include <forms/Design.h>

namespace forms {

class TForm;

// Reads design.Text() into form: creates its labels and timers, sets every property, binds
// fields and handlers, and scales the labels from the design's text height to the platform's,
// which is the text height at deskDpi, and on from there to the scale of the monitor the
// design places the form on.
// Throws DesignError naming the design and line for an unknown class, property, value,
// field or handler.
void ReadDesign(TForm& form, const TDesignBinder& design, int platformTextHeight, int deskDpi);

}  // namespace forms
