/*
 * Gives settings objects runtime access to their properties. Each class has a TClassInfo chain
 * whose TPropInfo entries carry getter and setter functions. TrtWrapper collects the properties of
 * a class and all its bases, sorts them by name, and narrows them by exclusions and a kind filter.
 * It hands out TrtProperty objects through a TrtPropertyList that creates each one on first use.
 * TrtProperty converts between the stored form and ordinals, floats or text, using the enumeration
 * and set helpers here. Every change of exclusions or filter rebuilds the list.
 */
#include "common/lib/clRTTI.h"

#include "common/lib/SysUtils.h"

#include <algorithm>

namespace {

// Raised by every value accessor of a TrtProperty that was made for a class only, with no object.
const char* const NoInstanceText =
    "This method cannot be called without an object instance.  Construct the RTTI object by "
    "passing an object instance to the constructor.";

std::string InvalidElement(const std::string& name) {
    return "Invalid property element: " + name;
}

} // namespace

// The search runs in ordinal order, so if two names differ only in case, the lower ordinal wins.
int TEnumTypeInfo::ValueOf(const std::string& name) const {
    for (size_t i = 0; i < Names.size(); ++i)
        if (SameText(Names[i], name)) return static_cast<int>(i);
    return -1;
}

// An ordinal outside the name list comes back as decimal text, so this never throws. For example,
// 7 for a three-name enumeration gives "7".
std::string TEnumTypeInfo::NameOf(std::int64_t value) const {
    if (value < 0 || value >= static_cast<std::int64_t>(Names.size())) return std::to_string(value);
    return Names[static_cast<size_t>(value)];
}

const TEnumTypeInfo& BooleanTypeInfo() {
    static const TEnumTypeInfo info{"Boolean", {"False", "True"}};
    return info;
}

// Bit i stands for Names[i], and bits past the name list or past bit 31 are dropped. Example:
// names {A,B,C} with bits 5 (binary 101) give "[A,C]", and bits 0 give "[]".
std::string SetToString(const TEnumTypeInfo& elementType, std::uint32_t bits) {
    std::string text = "[";
    bool first = true;
    for (size_t i = 0; i < elementType.Names.size() && i < 32; ++i) {
        if (!((bits >> i) & 1u)) continue;
        if (!first) text += ',';
        text += elementType.Names[i];
        first = false;
    }
    return text + "]";
}

// Brackets and spaces around names are optional, and empty pieces, as from "[]" or a trailing
// comma, are skipped. Example: "[A, C]" with names {A,B,C} is stripped to "A, C"; "A" sets bit 0
// and "C" sets bit 2, giving 5.
std::uint32_t StringToSet(const TEnumTypeInfo& elementType, const std::string& text) {
    std::string t = TrimText(text);
    if (!t.empty() && t.front() == '[') t.erase(0, 1);
    if (!t.empty() && t.back() == ']') t.pop_back();
    std::uint32_t bits = 0;
    size_t start = 0;
    while (start <= t.size()) {
        size_t comma = t.find(',', start);
        std::string name = TrimText(
            t.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!name.empty()) {
            int v = elementType.ValueOf(name);
            if (v < 0 || v >= 32) throw EPropertyConvertError(InvalidElement(name));
            bits |= 1u << v;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return bits;
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    // The walk starts at this class itself, so a class counts as inheriting from itself.
    for (const TClassInfo* c = this; c; c = c->Parent)
        if (c == &other) return true;
    return false;
}

const TClassInfo& TPersistent::StaticClassInfo() {
    static const TClassInfo info{"TPersistent", nullptr, {}};
    return info;
}

const TClassInfo& TPersistent::ClassInfo() const {
    return StaticClassInfo();
}

int ComparePropertyNames(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Clearing bit 5 folds ASCII lower case onto upper case: 'a' (0x61) and 'A' (0x41) both
        // become 0x41. '_' (0x5F) keeps its value and so sorts after 'Z' (0x5A).
        int ca = static_cast<unsigned char>(a[i]) & ~0x20;
        int cb = static_cast<unsigned char>(b[i]) & ~0x20;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// TrtProperty

TrtProperty::TrtProperty(TPersistent* object, const TClassInfo* cls, const TPropInfo* info)
    : FObject(object), FClass(cls), FInfo(info) {}

void TrtProperty::RequireObject() const {
    if (!FObject) throw EAssertionFailed(NoInstanceText);
}

bool TrtProperty::IsStringKind() const {
    return FInfo->Kind == TTypeKind::tkString || FInfo->Kind == TTypeKind::tkLString ||
           FInfo->Kind == TTypeKind::tkWString;
}

std::int64_t TrtProperty::AsOrdinal() const {
    RequireObject();
    // A property without a getter reads as 0 instead of failing.
    return FInfo->GetOrdinal ? FInfo->GetOrdinal(*FObject) : 0;
}

void TrtProperty::SetAsOrdinal(std::int64_t value) {
    RequireObject();
    if (FInfo->SetOrdinal) FInfo->SetOrdinal(*FObject, value);
}

double TrtProperty::AsFloat() const {
    RequireObject();
    return FInfo->GetFloat ? FInfo->GetFloat(*FObject) : 0.0;
}

void TrtProperty::SetAsFloat(double value) {
    RequireObject();
    if (FInfo->SetFloat) FInfo->SetFloat(*FObject, value);
}

std::string TrtProperty::AsString() const {
    RequireObject();
    switch (FInfo->Kind) {
    case TTypeKind::tkEnumeration:
        return FInfo->EnumType->NameOf(AsOrdinal());
    case TTypeKind::tkSet:
        return SetToString(*FInfo->EnumType, static_cast<std::uint32_t>(AsOrdinal()));
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
        return std::to_string(AsOrdinal());
    case TTypeKind::tkFloat:
        return FloatToStr(AsFloat());
    default:
        // String kinds, and kinds with no conversion such as tkClass, go through GetString;
        // without one the result is an empty text.
        return FInfo->GetString ? FInfo->GetString(*FObject) : std::string();
    }
}

void TrtProperty::SetAsString(const std::string& value) {
    RequireObject();
    switch (FInfo->Kind) {
    case TTypeKind::tkEnumeration: {
        // Surrounding spaces and letter case are ignored, so " true" stores 1 for a Boolean. The
        // error message shows the text untrimmed.
        int v = FInfo->EnumType->ValueOf(TrimText(value));
        if (v < 0) throw EPropertyConvertError(InvalidElement(value));
        SetAsOrdinal(v);
        break;
    }
    case TTypeKind::tkSet:
        SetAsOrdinal(StringToSet(*FInfo->EnumType, value));
        break;
    default:
        // Integer and float text is not parsed here; it reaches SetString, which properties built
        // by TPropertyBuilder for those kinds do not have, so the text is dropped.
        if (FInfo->SetString) FInfo->SetString(*FObject, value);
        break;
    }
}

TPersistent* TrtProperty::AsObject() const {
    RequireObject();
    return FInfo->GetObject ? FInfo->GetObject(*FObject) : nullptr;
}

const TClassInfo& TrtProperty::PropClassType() const {
    if (FInfo->Kind != TTypeKind::tkClass || !FInfo->ObjectClass)
        throw EAssertionFailed("PropClassType property is only valid for tkClass properties");
    return *FInfo->ObjectClass;
}

// TrtPropertyList

TrtPropertyList::TrtPropertyList(const TrtWrapper& wrapper) : FWrapper(wrapper) {}

TrtProperty& TrtPropertyList::Items(int index) {
    if (index < 0 || index >= FWrapper.Count())
        throw EAssertionFailed(Format("Property index (%d) is out of range", index));
    // The cache grows to the current count on demand, and entries are built only for indices
    // actually read.
    if (FItems.size() < static_cast<size_t>(FWrapper.Count()))
        FItems.resize(static_cast<size_t>(FWrapper.Count()));
    auto& item = FItems[static_cast<size_t>(index)];
    if (!item)
        item = std::make_unique<TrtProperty>(FWrapper.ObjectInstance(), &FWrapper.ObjClass(),
                                             &FWrapper.PropInfo(index));
    return *item;
}

// TrtWrapper

TrtWrapper::TrtWrapper(TPersistent* object)
    : FObject(object), FClass(object ? &object->ClassInfo() : &TPersistent::StaticClassInfo()) {
    // With a null object the wrapper uses TPersistent's class info, which declares no properties,
    // so Count is 0.
    Rebuild();
}

TrtWrapper::TrtWrapper(const TClassInfo& cls) : FClass(&cls) {
    Rebuild();
}

void TrtWrapper::Rebuild() {
    FAll.clear();
    // The derived class comes first, then each base. stable_sort keeps that order for equal names,
    // so a derived property precedes a base property of the same name.
    for (const TClassInfo* c = FClass; c; c = c->Parent)
        for (const auto& p : c->Properties)
            FAll.push_back(&p);
    std::stable_sort(FAll.begin(), FAll.end(), [](const TPropInfo* a, const TPropInfo* b) {
        return ComparePropertyNames(a->Name, b->Name) < 0;
    });
    FAdmitted.clear();
    for (const TPropInfo* p : FAll) {
        if (std::find(FExcluded.begin(), FExcluded.end(), LowerCase(p->Name)) != FExcluded.end())
            continue;
        if (FFilterOn && std::find(FKinds.begin(), FKinds.end(), p->Kind) == FKinds.end()) continue;
        FAdmitted.push_back(p);
    }
    // The new list replaces the old one, so TrtProperty references taken before this rebuild
    // belong to destroyed objects.
    FPropertyList = std::make_unique<TrtPropertyList>(*this);
}

int TrtWrapper::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < FAdmitted.size(); ++i)
        if (SameText(FAdmitted[i]->Name, name)) return static_cast<int>(i);
    return -1;
}

void TrtWrapper::ExcludeProperty(const std::string& name) {
    FExcluded.push_back(LowerCase(name));
    Rebuild();
}

void TrtWrapper::SetKindFilter(std::vector<TTypeKind> kinds) {
    FFilterOn = true;
    FKinds = std::move(kinds);
    Rebuild();
}

void TrtWrapper::ClearKindFilter() {
    FFilterOn = false;
    FKinds.clear();
    Rebuild();
}

// Lists and collections

const TClassInfo& TStringList::StaticClassInfo() {
    static const TClassInfo info{"TStringList", &TPersistent::StaticClassInfo(), {}};
    return info;
}
const TClassInfo& TStringList::ClassInfo() const {
    return StaticClassInfo();
}

const TClassInfo& TCollectionItem::StaticClassInfo() {
    static const TClassInfo info{"TCollectionItem", &TPersistent::StaticClassInfo(), {}};
    return info;
}
const TClassInfo& TCollectionItem::ClassInfo() const {
    return StaticClassInfo();
}

const TClassInfo& TCollection::StaticClassInfo() {
    static const TClassInfo info{"TCollection", &TPersistent::StaticClassInfo(), {}};
    return info;
}
const TClassInfo& TCollection::ClassInfo() const {
    return StaticClassInfo();
}

TCollectionItem* TCollection::Add() {
    // The factory makes the item and the collection owns it; the returned pointer stays valid
    // until Clear.
    FItems.push_back(FFactory());
    return FItems.back().get();
}
