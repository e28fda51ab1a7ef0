#pragma once

#include "common/lib/DataFileIO.h"
#include "model/CompanyFile.h"
#include "model/crObj.h"

#include <filesystem>
#include <string>

// A company folder copied by hand, as a user may make one: the copy carries the original's
// GUID in its header and its record.
inline void CopyCompanyFolder(const std::string& from, const std::string& to) {
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// Gives the company in the data file another name, in its record and its header, as the
// window's company details save it.
inline void RenameCompanyFile(const std::string& dataFile, const std::string& name) {
    TCompanyHeaderBlock block{};
    if (!ReadCompanyHeader(dataFile, block)) throw Exception("No data file " + dataFile);
    TCompanyHeaderFields header = DecodeCompanyHeader(block);
    header.Name = name;
    TCompanyData data(nullptr);
    LoadCompanyFile(data, dataFile);
    data.CompanyRec.Company_Name.Assign(name);
    SaveCompanyFile(data, dataFile, header);
}
