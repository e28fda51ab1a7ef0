#pragma once

#include <string>

// Stand-in for the machine-wide registry value "Datapath" that names the data folder.
// The sources are looked at in this order: the environment variable RAVELIN_DATAPATH
// (set but empty means "no value"); the first line of the machine-wide file; the
// per-user data folder $XDG_DATA_HOME/Ravelin (default ~/.local/share/Ravelin).
// An empty result means "no value".
struct TDatapathSources {
    bool HasEnvironmentValue = false;
    std::string EnvironmentValue;
    std::string MachineFileName = "/etc/ravelin/datapath";
    std::string XdgDataHome; // empty when unset
    std::string HomeDir;     // empty when unknown
};

// The sources of this process.
TDatapathSources CurrentDatapathSources();
// The value the sources give; empty when there is none.
std::string ResolveDatapathValue(const TDatapathSources& sources);
// ResolveDatapathValue(CurrentDatapathSources()).
std::string ReadDatapathValue();
