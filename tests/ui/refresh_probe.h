#pragma once
// What the windows' refreshes touched, as the windows count it for these
// tests: an unchanged machine must add nothing.
#include "ui/cpu_state_form.h"
#include "ui/dump_form.h"
#include "ui/pku_face.h"
#include "ui/run_loop.h"
#include "ui/terminal_form.h"

struct TRefreshProbe {
    static int TextSets(const TCPUStateForm& f) { return f.TextSets; }
    static int CellSets(const TDumpForm& f) { return f.CellSets; }
    static int LampUpdates(const TPKUFace& f) { return f.LampUpdates; }
    static int RowUpdates(const TTerminalForm& f) { return f.RowUpdates; }
    static uint64_t Batches(const TRunLoop& l) { return l.Batches; }
};
