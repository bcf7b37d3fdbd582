#pragma once
#include <QString>

class QLabel;

namespace ui {

// Labels that show a value (a client's name, an amount, a date) rather than a
// caption: screen readers get the caption and the current value as the
// label's accessible name, "Total: 150,50" (the caption alone while it is
// empty), read from the label whenever they ask, so the name follows every
// setText without further code. A label is such a value label when it was
// given a caption here, or when a caption label names it as its buddy.

// Makes the accessibility layer read labels so; the application does it once
// at start, and valueLabel() does it too.
void installValueLabels();

// Gives a label its caption (call once, when it is built). An empty caption
// keeps it a plain label, read by its text: for texts that name themselves.
void valueLabel(QLabel* label, const QString& caption);

// The caption a value label is read with; empty for any other label.
QString valueCaption(const QLabel* label);

// A caption's text as it is read: without the shortcut marker "&" and the
// closing colon ("&Total: " -> "Total").
QString captionText(const QString& caption);

} // namespace ui
