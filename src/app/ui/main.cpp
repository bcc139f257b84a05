#include <wx/app.h>
IMPLEMENT_APP_NO_MAIN(wxApp)
int main(int argc, char** argv) { return wxEntry(argc, argv); }
