#pragma once

#include "common/lib/DataFileIO.h"

#include <string>

struct TCompanyData;
class TIOStream;

// The company data file's body: the sections of the company record and its lists, read into and
// written from the company's data. Reading the file and putting it in place safely, and the
// header alone, are common/lib/DataFileIO's.

// Reads the whole file, checks its checksum and parses the body into the data, which should be
// cleared first, and stamps the data with the file. On any failure the data is cleared again,
// so that nothing half-read can be saved over the file, and the error is raised.
void LoadCompanyFile(TCompanyData& data, const std::string& fileName);
// Parses a body from the stream's position up to its end token.
void ParseCompanyBody(TCompanyData& data, TIOStream& stream);

// Builds the whole file in memory (checksum included). Increases File_Save_Count first.
void BuildCompanyFile(TCompanyData& data, const TCompanyHeaderFields& header, TIOStream& stream);
// Builds the file and puts it in place (SaveCompanyDataFile, with the data's stamp): a file that
// another process saved since the data was read or written raises EDataFileChanged, and a
// later backup moment in the header on disk is kept. Gives the header written. A failure
// raises and leaves the previous file in place.
TCompanyHeaderFields SaveCompanyFile(TCompanyData& data, const std::string& fileName,
                                     const TCompanyHeaderFields& header);
