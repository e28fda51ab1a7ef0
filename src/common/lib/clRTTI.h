#pragma once

#include "platform/Exceptions.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// Property tables for settings objects: each class declares its named, typed properties
// with a getter and (when writable) a setter, and the serializer walks them. Key names are
// the property names, so no settings class names its keys in code.

// A stored name that is no value of its enumeration or set: "Invalid property element: %s".
class EPropertyConvertError : public Exception {
public:
    using Exception::Exception;
};

enum class TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray
};

// The value names of an enumeration, in ordinal order.
struct TEnumTypeInfo {
    std::string Name;
    std::vector<std::string> Names;

    // Found without regard to letter case; -1 when no value has this name.
    int ValueOf(const std::string& name) const;
    std::string NameOf(std::int64_t value) const;
};
const TEnumTypeInfo& BooleanTypeInfo();

// A set of enumeration values, one bit per ordinal.
template <class E> class TSet {
public:
    TSet() = default;
    TSet(std::initializer_list<E> values) {
        for (E v : values)
            Include(v);
    }
    static TSet FromBits(std::uint32_t bits) {
        TSet s;
        s.FBits = bits;
        return s;
    }
    bool Contains(E v) const { return (FBits >> static_cast<unsigned>(v)) & 1u; }
    void Include(E v) { FBits |= 1u << static_cast<unsigned>(v); }
    void Exclude(E v) { FBits &= ~(1u << static_cast<unsigned>(v)); }
    bool Empty() const { return FBits == 0; }
    std::uint32_t Bits() const { return FBits; }
    TSet operator+(TSet other) const { return FromBits(FBits | other.FBits); }
    bool operator==(const TSet&) const = default;

private:
    std::uint32_t FBits = 0;
};

// Set text: member names in brackets, comma-separated ("[]" for the empty set).
std::string SetToString(const TEnumTypeInfo& elementType, std::uint32_t bits);
// Accepts the text with or without brackets; raises EPropertyConvertError for an unknown name.
std::uint32_t StringToSet(const TEnumTypeInfo& elementType, const std::string& text);

class TPersistent;
struct TClassInfo;

struct TPropInfo {
    std::string Name;
    TTypeKind Kind = TTypeKind::tkUnknown;
    std::string TypeName;
    const TEnumTypeInfo* EnumType = nullptr; // the enumeration, or a set's element type
    const TClassInfo* ObjectClass = nullptr; // for tkClass
    bool Writable = true;

    std::function<std::int64_t(const TPersistent&)> GetOrdinal;
    std::function<void(TPersistent&, std::int64_t)> SetOrdinal;
    std::function<double(const TPersistent&)> GetFloat;
    std::function<void(TPersistent&, double)> SetFloat;
    std::function<std::string(const TPersistent&)> GetString;
    std::function<void(TPersistent&, const std::string&)> SetString;
    std::function<TPersistent*(TPersistent&)> GetObject;
};

struct TClassInfo {
    std::string ClassName;
    const TClassInfo* Parent = nullptr;
    std::vector<TPropInfo> Properties; // declared by this class only

    bool InheritsFrom(const TClassInfo& other) const;
};

// Base of every object with a property table.
class TPersistent {
public:
    virtual ~TPersistent() = default;
    virtual const TClassInfo& ClassInfo() const;
    static const TClassInfo& StaticClassInfo();
};

// Declares the properties of class C into its class information.
template <class C> class TPropertyBuilder {
public:
    TPropertyBuilder(TClassInfo& info) : FInfo(info) {}

    template <class T>
    TPropertyBuilder& Integer(const char* name, T C::*field, const char* typeName = "Integer") {
        static_assert(std::is_integral_v<T>);
        TPropInfo p = Base(name, TTypeKind::tkInteger, typeName);
        p.GetOrdinal = [field](const TPersistent& o) {
            return static_cast<std::int64_t>(static_cast<const C&>(o).*field);
        };
        p.SetOrdinal = [field](TPersistent& o, std::int64_t v) {
            static_cast<C&>(o).*field = static_cast<T>(v);
        };
        return Add(std::move(p));
    }
    TPropertyBuilder& IntegerAccess(const char* name, std::function<std::int64_t(const C&)> get,
                                    std::function<void(C&, std::int64_t)> set,
                                    const char* typeName = "Integer") {
        TPropInfo p = Base(name, TTypeKind::tkInteger, typeName);
        p.Writable = static_cast<bool>(set);
        p.GetOrdinal = [get](const TPersistent& o) { return get(static_cast<const C&>(o)); };
        if (set)
            p.SetOrdinal = [set](TPersistent& o, std::int64_t v) { set(static_cast<C&>(o), v); };
        return Add(std::move(p));
    }
    TPropertyBuilder& Char(const char* name, char C::*field) {
        TPropInfo p = Base(name, TTypeKind::tkChar, "Char");
        p.GetOrdinal = [field](const TPersistent& o) {
            return static_cast<std::int64_t>(
                static_cast<unsigned char>(static_cast<const C&>(o).*field));
        };
        p.SetOrdinal = [field](TPersistent& o, std::int64_t v) {
            static_cast<C&>(o).*field = static_cast<char>(v);
        };
        return Add(std::move(p));
    }
    template <class E>
    TPropertyBuilder& Enumeration(const char* name, const TEnumTypeInfo& type, E C::*field) {
        TPropInfo p = Base(name, TTypeKind::tkEnumeration, type.Name.c_str());
        p.EnumType = &type;
        p.GetOrdinal = [field](const TPersistent& o) {
            return static_cast<std::int64_t>(static_cast<const C&>(o).*field);
        };
        p.SetOrdinal = [field](TPersistent& o, std::int64_t v) {
            static_cast<C&>(o).*field = static_cast<E>(v);
        };
        return Add(std::move(p));
    }
    TPropertyBuilder& Boolean(const char* name, bool C::*field) {
        return Enumeration(name, BooleanTypeInfo(), field);
    }
    template <class E>
    TPropertyBuilder& Set(const char* name, const char* typeName, const TEnumTypeInfo& elementType,
                          TSet<E> C::*field) {
        TPropInfo p = Base(name, TTypeKind::tkSet, typeName);
        p.EnumType = &elementType;
        p.GetOrdinal = [field](const TPersistent& o) {
            return static_cast<std::int64_t>((static_cast<const C&>(o).*field).Bits());
        };
        p.SetOrdinal = [field](TPersistent& o, std::int64_t v) {
            static_cast<C&>(o).*field = TSet<E>::FromBits(static_cast<std::uint32_t>(v));
        };
        return Add(std::move(p));
    }
    // typeName picks the text form: "TDateTime", "TTime", "TDate", else a plain number.
    template <class T>
    TPropertyBuilder& Float(const char* name, const char* typeName, T C::*field) {
        static_assert(std::is_floating_point_v<T>);
        TPropInfo p = Base(name, TTypeKind::tkFloat, typeName);
        p.GetFloat = [field](const TPersistent& o) {
            return static_cast<double>(static_cast<const C&>(o).*field);
        };
        p.SetFloat = [field](TPersistent& o, double v) {
            static_cast<C&>(o).*field = static_cast<T>(v);
        };
        return Add(std::move(p));
    }
    TPropertyBuilder& String(const char* name, std::string C::*field,
                             const char* typeName = "string") {
        TPropInfo p = Base(name, TTypeKind::tkLString, typeName);
        p.GetString = [field](const TPersistent& o) { return static_cast<const C&>(o).*field; };
        p.SetString = [field](TPersistent& o, const std::string& v) {
            static_cast<C&>(o).*field = v;
        };
        return Add(std::move(p));
    }
    TPropertyBuilder& StringAccess(const char* name, std::function<std::string(const C&)> get,
                                   std::function<void(C&, const std::string&)> set) {
        TPropInfo p = Base(name, TTypeKind::tkLString, "string");
        p.Writable = static_cast<bool>(set);
        p.GetString = [get](const TPersistent& o) { return get(static_cast<const C&>(o)); };
        if (set)
            p.SetString = [set](TPersistent& o, const std::string& v) {
                set(static_cast<C&>(o), v);
            };
        return Add(std::move(p));
    }
    // An owned persistent object, held by value or by unique_ptr.
    template <class T> TPropertyBuilder& Object(const char* name, std::unique_ptr<T> C::*field) {
        TPropInfo p = Base(name, TTypeKind::tkClass, T::StaticClassInfo().ClassName.c_str());
        p.ObjectClass = &T::StaticClassInfo();
        p.GetObject = [field](TPersistent& o) -> TPersistent* {
            return (static_cast<C&>(o).*field).get();
        };
        return Add(std::move(p));
    }
    template <class T> TPropertyBuilder& Object(const char* name, T C::*field) {
        TPropInfo p = Base(name, TTypeKind::tkClass, T::StaticClassInfo().ClassName.c_str());
        p.ObjectClass = &T::StaticClassInfo();
        p.GetObject = [field](TPersistent& o) -> TPersistent* {
            return &(static_cast<C&>(o).*field);
        };
        return Add(std::move(p));
    }
    // A property of a kind that is not stored (method, variant, 64-bit integer ...).
    TPropertyBuilder& Other(const char* name, TTypeKind kind, const char* typeName) {
        return Add(Base(name, kind, typeName));
    }
    // The last declared property has no setter.
    TPropertyBuilder& ReadOnly() {
        FInfo.Properties.back().Writable = false;
        return *this;
    }

private:
    static TPropInfo Base(const char* name, TTypeKind kind, const char* typeName) {
        TPropInfo p;
        p.Name = name;
        p.Kind = kind;
        p.TypeName = typeName;
        return p;
    }
    TPropertyBuilder& Add(TPropInfo p) {
        FInfo.Properties.push_back(std::move(p));
        return *this;
    }

    TClassInfo& FInfo;
};

// Property name order: characters compared with bit 5 cleared (letters without case, "_"
// after every letter), the shorter name first when one is a prefix of the other.
int ComparePropertyNames(const std::string& a, const std::string& b);

class TrtWrapper;

// One property of a wrapped object.
class TrtProperty {
public:
    TrtProperty(TPersistent* object, const TClassInfo* cls, const TPropInfo* info);

    const std::string& Name() const { return FInfo->Name; }
    TTypeKind Kind() const { return FInfo->Kind; }
    const std::string& TypeName() const { return FInfo->TypeName; }
    const TPropInfo& Info() const { return *FInfo; }
    bool IsWritable() const { return FInfo->Writable; }
    bool IsStringKind() const;

    std::int64_t AsOrdinal() const;
    void SetAsOrdinal(std::int64_t value);
    double AsFloat() const;
    void SetAsFloat(double value);
    // Strings as they are, enumerations by value name, sets as bracketed name lists.
    std::string AsString() const;
    void SetAsString(const std::string& value);
    TPersistent* AsObject() const;
    const TClassInfo& PropClassType() const;

private:
    void RequireObject() const;

    TPersistent* FObject;
    const TClassInfo* FClass;
    const TPropInfo* FInfo;
};

// Owns the TrtProperty objects of a wrapper, each created on first use.
class TrtPropertyList {
public:
    explicit TrtPropertyList(const TrtWrapper& wrapper);
    TrtProperty& Items(int index);

private:
    const TrtWrapper& FWrapper;
    std::vector<std::unique_ptr<TrtProperty>> FItems;
};

// Wraps one object (or only a class) and lists its properties, its bases' included, sorted
// by name. Excluded names and a filter by kind narrow the list.
class TrtWrapper {
public:
    explicit TrtWrapper(TPersistent* object);
    explicit TrtWrapper(const TClassInfo& cls);

    TPersistent* ObjectInstance() const { return FObject; }
    const TClassInfo& ObjClass() const { return *FClass; }

    int Count() const { return static_cast<int>(FAdmitted.size()); }
    TrtProperty& Items(int index) { return FPropertyList->Items(index); }
    const TPropInfo& PropInfo(int index) const { return *FAdmitted[static_cast<size_t>(index)]; }
    // Index among the admitted properties, -1 when absent (name without case).
    int IndexOf(const std::string& name) const;

    void ExcludeProperty(const std::string& name);
    void SetKindFilter(std::vector<TTypeKind> kinds);
    void ClearKindFilter();

private:
    void Rebuild();

    TPersistent* FObject = nullptr;
    const TClassInfo* FClass;
    std::vector<const TPropInfo*> FAll;
    std::vector<std::string> FExcluded; // lower case
    bool FFilterOn = false;
    std::vector<TTypeKind> FKinds;
    std::vector<const TPropInfo*> FAdmitted;
    std::unique_ptr<TrtPropertyList> FPropertyList;
};

// A list of text lines; stored by the serializer as keys Line0, Line1 ...
class TStringList : public TPersistent {
public:
    const TClassInfo& ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

    std::vector<std::string> Lines;
    void Add(const std::string& line) { Lines.push_back(line); }
    void Clear() { Lines.clear(); }
    int Count() const { return static_cast<int>(Lines.size()); }
};

class TCollectionItem : public TPersistent {
public:
    const TClassInfo& ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
};

// An owned list of items of one class; stored as numbered sub-sections.
class TCollection : public TPersistent {
public:
    using TItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;
    explicit TCollection(TItemFactory factory) : FFactory(std::move(factory)) {}

    const TClassInfo& ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

    TCollectionItem* Add();
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TCollectionItem* Items(int index) const { return FItems[static_cast<size_t>(index)].get(); }

private:
    TItemFactory FFactory;
    std::vector<std::unique_ptr<TCollectionItem>> FItems;
};
