/*
 * Describes the settings class's properties in a TClassInfo table and loads and saves one instance
 * in a section of the company INI file. StaticClassInfo builds the table once and chains it to
 * TPersistent's table. ClassInfo hands the same table to code that holds the object through its
 * base. LoadApplicationSettings starts from the in-class defaults and reads the file over them
 * only when the file exists; SaveApplicationSettings writes back to the same section.
 */
#include "common/lib/AppSettings.h"

#include "common/lib/DirMgr.h"
#include "common/lib/SysUtils.h"
#include "common/lib/utils/clSerializers.h"

#include <memory>

namespace {

// Load and save both pass this name, so they read and write the same section.
const char* const SectionName = "Application Settings";

} // namespace

const TEnumTypeInfo& MergeDestinationTypeInfo() {
    // The names follow the enum's order, so index 0 is mdPrinter and 1 is mdPreview; a new enum
    // value needs its name at the same position.
    static const TEnumTypeInfo info{"TMergeDestination", {"mdPrinter", "mdPreview"}};
    return info;
}

const TClassInfo& TApplicationSettings::StaticClassInfo() {
    // The lambda fills a function-local static, so the table is built once, on first call, with
    // initialisation that C++ makes thread-safe.
    static const TClassInfo info = [] {
        TClassInfo i{"TApplicationSettings", &TPersistent::StaticClassInfo(), {}};
        using C = TApplicationSettings;
        // Each call pairs a property name with a member pointer; some also pass a type name or the
        // set or enum type info. Changing a name string changes what is registered for that
        // member, while the C++ member keeps its own name.
        TPropertyBuilder<C>(i)
            .Integer("CutoffPeriod", &C::CutoffPeriod)
            .Set("Debug_Options", "TDebugOptions", DebugOptionTypeInfo(), &C::Debug_Options)
            .String("Default_Font_Name", &C::Default_Font_Name)
            .Float("Default_Font_Size", "Single", &C::Default_Font_Size)
            .Integer("Default_Page_Height", &C::Default_Page_Height)
            .Integer("Default_Page_Width", &C::Default_Page_Width)
            .Boolean("Immediate_Adjustment_Printing", &C::Immediate_Adjustment_Printing)
            .Boolean("Immediate_CreditNote_Printing", &C::Immediate_CreditNote_Printing)
            .Boolean("Immediate_Invoice_Finalize", &C::Immediate_Invoice_Finalize)
            .Boolean("Immediate_Invoice_Printing", &C::Immediate_Invoice_Printing)
            .Boolean("Immediate_Quote_Printing", &C::Immediate_Quote_Printing)
            .String("Last_Backup_Folder", &C::Last_Backup_Folder)
            .String("Last_CreditNote_Address", &C::Last_CreditNote_Address)
            .String("Last_CreditNote_Style", &C::Last_CreditNote_Style)
            .String("Last_Customer_Import", &C::Last_Customer_Import, "TFileName")
            .String("Last_Invoice_Address", &C::Last_Invoice_Address)
            .String("Last_Invoice_Style", &C::Last_Invoice_Style)
            .String("Last_Item_Import", &C::Last_Item_Import, "TFileName")
            .Integer("Last_Item_Tax_Class", &C::Last_Item_Tax_Class)
            .Integer("Last_Label_Printed", &C::Last_Label_Printed)
            .String("Last_Message", &C::Last_Message)
            .String("Last_Quote_Address", &C::Last_Quote_Address)
            .String("Last_Quote_Style", &C::Last_Quote_Style)
            .String("Last_Receipt_Address", &C::Last_Receipt_Address)
            .String("Last_Receipt_Style", &C::Last_Receipt_Style)
            .String("Last_Statement_Address", &C::Last_Statement_Address)
            .String("Last_Statement_Style", &C::Last_Statement_Style)
            .String("Last_Unit_Of_Sale", &C::Last_Unit_Of_Sale)
            .Boolean("Mask_Invoice_Remittance", &C::Mask_Invoice_Remittance)
            .Boolean("Mask_ItemAmount", &C::Mask_ItemAmount)
            .Boolean("Mask_ItemCode", &C::Mask_ItemCode)
            .Boolean("Mask_ItemQantity", &C::Mask_ItemQantity)
            .Boolean("Mask_Logo", &C::Mask_Logo)
            .Boolean("Mask_Statement_Remitance", &C::Mask_Statement_Remitance)
            .Boolean("Mask_Terms", &C::Mask_Terms)
            .Enumeration("Merge_Destination", MergeDestinationTypeInfo(), &C::Merge_Destination)
            .Boolean("Merge_Envelopes", &C::Merge_Envelopes)
            .Boolean("Merge_Labels", &C::Merge_Labels)
            .Boolean("Price_Includes_Tax", &C::Price_Includes_Tax)
            .Boolean("PrintFoldMarks", &C::PrintFoldMarks)
            .Boolean("Print_Receipts_Immediately", &C::Print_Receipts_Immediately)
            .Integer("Quotes_Valid_For", &C::Quotes_Valid_For)
            .Boolean("Session_Prompted", &C::Session_Prompted)
            .Boolean("ShowOpeningBalances", &C::ShowOpeningBalances);
        return i;
    }();
    return info;
}

const TClassInfo& TApplicationSettings::ClassInfo() const {
    // Returns the shared static table, so a call through a TPersistent reference yields this
    // class's properties.
    return StaticClassInfo();
}

std::unique_ptr<TApplicationSettings> LoadApplicationSettings(const TDirManager& dirs) {
    auto settings = std::make_unique<TApplicationSettings>();
    std::string fileName = dirs.GetCompanyIniFileName();
    // When the file is missing, every member keeps its in-class default, such as Last_Message and
    // Immediate_Invoice_Printing = true.
    if (FileExists(fileName)) {
        // Local and not looked at after the call, so the caller gets only the loaded object.
        std::string missing;
        LoadObjFromIniFile(settings.get(), fileName, missing, SectionName);
    }
    return settings;
}

void SaveApplicationSettings(TApplicationSettings& settings, const TDirManager& dirs) {
    std::string fileName = dirs.GetCompanyIniFileName();
    // A missing file raises no error; the changes then live only in memory.
    if (FileExists(fileName)) SaveObjToIniFile(&settings, fileName, SectionName);
}
