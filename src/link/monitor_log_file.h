// The monitor's lines appended to a file the user names.
#pragma once
