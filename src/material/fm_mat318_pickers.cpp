/*
 * Gives the form an empty, default-built set of pickers.
 */
#include "material/fm_mat318.h"

namespace mat {

FormPickers defaultPickers() { return {}; }

}  // namespace mat
