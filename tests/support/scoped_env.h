// An environment variable set for as long as this lives, then put back as
// it was (or removed): a test's private settings folder, say.
#pragma once

#include <cstdlib>
#include <string>

namespace varnel::test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) {
            previous = old;
            hadValue = true;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (hadValue)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    std::string previous;
    bool hadValue = false;
};

} // namespace varnel::test
