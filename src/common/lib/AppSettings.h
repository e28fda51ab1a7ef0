#pragma once

#include "common/lib/DebugUtils.h"
#include "common/lib/clRTTI.h"

#include <cstdint>
#include <memory>
#include <string>

enum TMergeDestination { mdPrinter, mdPreview };
const TEnumTypeInfo& MergeDestinationTypeInfo();

// Settings shared with the sibling invoicing product, kept in the company-folder INI file
// (section "Application Settings"). This product uses only the two import file names, but a
// save writes every property.
class TApplicationSettings : public TPersistent {
public:
    const TClassInfo& ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

    std::int32_t CutoffPeriod = 0;
    TDebugOptions Debug_Options;
    std::string Default_Font_Name;
    float Default_Font_Size = 0;
    std::int32_t Default_Page_Height = 0;
    std::int32_t Default_Page_Width = 0;
    bool Immediate_Adjustment_Printing = false;
    bool Immediate_CreditNote_Printing = false;
    bool Immediate_Invoice_Finalize = true;
    bool Immediate_Invoice_Printing = true;
    bool Immediate_Quote_Printing = false;
    std::string Last_Backup_Folder;
    std::string Last_CreditNote_Address;
    std::string Last_CreditNote_Style;
    std::string Last_Customer_Import; // the supplier CSV file last chosen
    std::string Last_Invoice_Address;
    std::string Last_Invoice_Style;
    std::string Last_Item_Import; // the chart CSV file last chosen
    std::int32_t Last_Item_Tax_Class = 0;
    std::int32_t Last_Label_Printed = 0;
    std::string Last_Message = "Thank you for your business!";
    std::string Last_Quote_Address;
    std::string Last_Quote_Style;
    std::string Last_Receipt_Address;
    std::string Last_Receipt_Style;
    std::string Last_Statement_Address;
    std::string Last_Statement_Style;
    std::string Last_Unit_Of_Sale;
    bool Mask_Invoice_Remittance = false;
    bool Mask_ItemAmount = false;
    bool Mask_ItemCode = false;
    bool Mask_ItemQantity = false;
    bool Mask_Logo = false;
    bool Mask_Statement_Remitance = false;
    bool Mask_Terms = true;
    TMergeDestination Merge_Destination = mdPrinter;
    bool Merge_Envelopes = true;
    bool Merge_Labels = false;
    bool Price_Includes_Tax = false;
    bool PrintFoldMarks = true;
    bool Print_Receipts_Immediately = false;
    std::int32_t Quotes_Valid_For = 0;
    bool Session_Prompted = false;
    bool ShowOpeningBalances = false;
};

// Created on first use (start-up) and loaded from GetCompanyIniFileName when it exists.
class TDirManager;

// The application settings of the data folder's company INI file; defaults when it is missing.
std::unique_ptr<TApplicationSettings> LoadApplicationSettings(const TDirManager& dirs);
// Shutdown: saved only when its file exists, then freed.
// Written only into a file that exists: this store never creates its file.
void SaveApplicationSettings(TApplicationSettings& settings, const TDirManager& dirs);
