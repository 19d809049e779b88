/*
 * Reparents a form into a container widget; SetFormParent restores the visibility that setParent
 * clears, and ShowFormIn runs pending events around it before sizing the form to fill the
 * container and showing it.
 */
#include "maintenance/form_embed.h"

#include <QWidget>

#include "platform/ui_services.h"

namespace mat {

void SetFormParent(QWidget* form, QWidget* container) {
  if (!form || !container || form == container) return;
  const bool shown = form->isVisible();
  form->setParent(container, Qt::Widget);  // Qt hides a widget that changes parent
  if (shown) form->show();
}

void ShowFormIn(QWidget* form, QWidget* container) {
  if (!form || !container || form == container) return;
  ui().doEvents();
  SetFormParent(form, container);
  ui().doEvents();
  form->setGeometry(0, 0, container->width(), container->height());
  form->show();
}

}  // namespace mat
