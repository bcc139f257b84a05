#include "app/ui/varnel_app.h"

wxIMPLEMENT_APP(varnel::VarnelApp);
