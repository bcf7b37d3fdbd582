/*
 * A QPointer holds the parent, so FormParent returns null once that window is destroyed.
 */
#include "ui/AbreForm.h"

namespace {
QPointer<QWidget> g_parent;
}

QWidget* FormParent() { return g_parent; }
void SetFormParent(QWidget* parent) { g_parent = parent; }
