#pragma once

#include "common/lib/DataFileIO.h"

#include <string>

struct TCompanyData;
class TIOStream;

// The company data file's body: the sections of the company record and its lists, read into and
// written from the company's data. Reading the file and putting it in place safely, and the
// header alone, are common/lib/DataFileIO's.

// Reads the whole file, checks its checksum and parses the body into the data, which should be
// cleared first. On any failure the data is cleared again, so that nothing half-read can be
// saved over the file, and the error is raised.
void LoadCompanyFile(TCompanyData& data, const std::string& fileName);
// Parses a body from the stream's position up to its end token.
void ParseCompanyBody(TCompanyData& data, TIOStream& stream);

// Builds the whole file in memory (checksum included). Increases File_Save_Count first.
void BuildCompanyFile(TCompanyData& data, const TCompanyHeaderFields& header, TIOStream& stream);
// Builds the file and puts it in place (ReplaceDataFile). A failure raises and leaves the
// previous file in place.
void SaveCompanyFile(TCompanyData& data, const std::string& fileName,
                     const TCompanyHeaderFields& header);
