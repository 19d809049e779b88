#include "forms/frm_code.h"
#include "forms/frm_fg_date.h"
#include "material_form/fm_mat318.h"

namespace mat {

FormPickers defaultPickers() {
  FormPickers p;
  // The form ignores ShowPick's result: the pick itself arrives in the two boxes.
  p.showPick = [](const QString& sql, QLineEdit* number, QLineEdit* name) {
    frmCode::instance().ShowPick(sql, number, name);
  };
  p.pickDate = [](QString& picked) {
    frmFgDate& w = frmFgDate::instance();
    if (!w.PickDate()) return false;
    picked = w.DATEPICKED;
    return true;
  };
  return p;
}

}  // namespace mat
