#pragma once
// Embedding a form in a container control of another window: the form stops being a
// window of its own and becomes a child widget of the container.
class QWidget;

namespace mat {

// Makes the form a child widget of the container; a form that was shown stays shown.
// Nothing happens when either is missing.
void SetFormParent(QWidget* form, QWidget* container);

// Embeds the form in the container (pending events run before and after), places it at
// the container's top-left corner (0, 0) with the container's width and height, and
// shows it. Nothing happens when either is missing.
void ShowFormIn(QWidget* form, QWidget* container);

}  // namespace mat
