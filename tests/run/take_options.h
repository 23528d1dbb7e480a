// The runner's debugging options parsed as the runner does, for the tests.
#pragma once
#include <string>
#include <vector>

#include "run/debug_options.h"

namespace take_options {

// The arguments not taken are returned.
inline std::vector<std::string> Take(TDebugOptions& o, std::vector<std::string> args)
{
    std::vector<char*> argv{const_cast<char*>("zorvan-run")};
    for (auto& a : args) argv.push_back(a.data());
    std::vector<std::string> rest;
    for (int i = 1; i < int(argv.size()); ++i)
        if (!o.Take(int(argv.size()), argv.data(), i)) rest.push_back(argv[i]);
    return rest;
}

}  // namespace take_options
