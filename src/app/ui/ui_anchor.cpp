// Keeps the window library non-empty whatever else it holds.
namespace varnel_ui_anchor {
int anchor = 0;
}
