/*
 * Checks money helpers in which Money is an integer count of cents. Covered are MoneyToText
 * formatting by option bits and country code, the per-country sign, tax name and display format,
 * the starting country from settings or locale, conversion to and from double, and two parsers.
 * TextToMoney reads any well-formed amount and rounds extra decimals. ReadMoneyAmount, meant for
 * typed input, refuses to round and caps the size. Both parsers leave their target untouched when
 * they fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/MoneyUtils.h"

// Option bit 1 adds the currency sign and bit 2 turns zero into empty text: options 3 and 2 print
// nothing for zero, 1 prints "$0.00" and 0 prints "0.00". The minus goes before the currency sign.
// Codes 0 and 1 use "$", and the other codes use the code-2 sign followed by a space. The
// separator may be empty, which gives no grouping, or any byte string.
TEST(MoneyUtilsTest, MoneyToTextInEveryCountry) {
    struct Case {
        int Options;
        Money Amount;
        int Country;
        const char* Separator;
        const char* Point;
        const char* Text;
    };
    const Case cases[] = {
        {1, 0, 0, ",", ".", "$0.00"},
        {1, 0, 1, ",", ".", "$0.00"},
        {1, 0, 2, ",", ".", "\xA3 0.00"},
        {3, 0, 0, ",", ".", ""},
        {3, 0, 2, ",", ".", ""},
        {2, 0, 0, ",", ".", ""},
        {0, 0, 0, ",", ".", "0.00"},
        {1, -5, 0, ",", ".", "-$0.05"},
        {1, -5, 1, ",", ".", "-$0.05"},
        {1, -5, 2, ",", ".", "-\xA3 0.05"},
        {0, -5, 2, ",", ".", "-0.05"},
        {1, -123450, 0, ",", ".", "-$1,234.50"},
        {0, -123450, 0, ",", ".", "-1,234.50"},
        {3, 123450, 2, ",", ".", "\xA3 1,234.50"},
        {1, 99999, 0, ",", ".", "$999.99"},
        {1, 100000, 0, ",", ".", "$1,000.00"},
        {1, 10000000, 0, ",", ".", "$100,000.00"},
        {0, 123456789012, 0, ",", ".", "1,234,567,890.12"},
        {1, 7, 9, ",", ".", "\xA3 0.07"}, // unknown codes count as the United Kingdom
        {0, 123456, 0, ".", ",", "1.234,56"},
        {0, 123456, 0, "", ".", "1234.56"},
        {0, 123456789, 0, "\xA0", ",",
         "1\xA0"
         "234\xA0"
         "567,89"},
        {0, std::numeric_limits<Money>::min(), 0, ",", ".", "-92,233,720,368,547,758.08"},
        {0, std::numeric_limits<Money>::max(), 0, ",", ".", "92,233,720,368,547,758.07"},
    };
    // The Money limits print in full, including the most negative value, whose magnitude is one
    // more than the maximum and so cannot be negated within the type.
    for (const Case& c : cases)
        EXPECT_EQ(MoneyToText(c.Options, c.Amount, c.Country, c.Separator, c.Point), c.Text)
            << "options " << c.Options << " amount " << c.Amount << " country " << c.Country;
}

// CountryFromCode keeps 0 and 1 and turns the other codes shown, negative or large, into 2.
// CurrencySign, TaxName and MoneyDisplayFormat follow the same mapping, and the display format
// holds a positive and a negative pattern split by ";".
TEST(MoneyUtilsTest, CountryRules) {
    struct Case {
        int Code;
        int Country;
        const char* Sign;
        const char* Tax;
        const char* Format;
    };
    const Case cases[] = {
        {0, 0, "$", "GST", "$,0.00;-$,0.00"},
        {1, 1, "$", "GST", "$,0.00;-$,0.00"},
        {2, 2, "\xA3 ", "VAT", "\xA3,0.00;-\xA3,0.00"},
        {3, 2, "\xA3 ", "VAT", "\xA3,0.00;-\xA3,0.00"},
        {255, 2, "\xA3 ", "VAT", "\xA3,0.00;-\xA3,0.00"},
        {-1, 2, "\xA3 ", "VAT", "\xA3,0.00;-\xA3,0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountryFromCode(c.Code), c.Country) << c.Code;
        EXPECT_EQ(CurrencySign(c.Code), c.Sign) << c.Code;
        EXPECT_EQ(TaxName(c.Code), c.Tax) << c.Code;
        EXPECT_EQ(MoneyDisplayFormat(c.Code), c.Format) << c.Code;
    }
}

// A company never saved starts with the Country setting when the settings file names it, else
// with the country of the system locale's territory.
TEST(MoneyUtilsTest, DefaultCountryFromTheSettingOrTheLocale) {
    // When Stored is set, the setting is mapped like a country code, so 7 counts as the United
    // Kingdom. Otherwise only the territory after "_" or "-" matters, with any ".encoding" or
    // "@modifier" ignored. GB and AU pick their countries, and the other locales shown, "C" and
    // empty text included, give New Zealand.
    const struct {
        bool Stored;
        int Setting;
        const char* Locale;
        int Country;
    } cases[] = {
        {false, 0, "en_GB", ctUnitedKingdom},
        {false, 0, "en_GB.UTF-8", ctUnitedKingdom},
        {false, 0, "cy_GB@euro", ctUnitedKingdom},
        {false, 0, "en-AU", ctAustralia},
        {false, 0, "en_AU.UTF-8", ctAustralia},
        {false, 0, "en_NZ", ctNewZealand},
        {false, 0, "en_US", ctNewZealand},
        {false, 0, "C", ctNewZealand},
        {false, 0, "", ctNewZealand},
        {false, 2, "en_AU", ctAustralia}, // a setting the file does not hold does not count
        {true, 0, "en_GB", ctNewZealand},
        {true, 1, "en_GB", ctAustralia},
        {true, 2, "en_NZ", ctUnitedKingdom},
        {true, 7, "en_NZ", ctUnitedKingdom},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultCountry(c.Stored, c.Setting, c.Locale), c.Country)
            << c.Stored << " " << c.Setting << " " << c.Locale;
    EXPECT_STREQ(CountryName(ctNewZealand), "New Zealand");
    EXPECT_STREQ(CountryName(ctAustralia), "Australia");
    EXPECT_STREQ(CountryName(ctUnitedKingdom), "United Kingdom");
}

TEST(MoneyUtilsTest, FloatConversionsRoundHalvesToEven) {
    struct Case {
        double Value;
        Money Cents;
    };
    // Values are multiplied by 100 and rounded to the nearest cent, with exact halves going to the
    // even cent. For example, 0.125 gives 12.5 and then 12, while 0.375 gives 37.5 and then 38.
    // Negatives round the same way by magnitude.
    const Case cases[] = {
        {0.0, 0},       {12.34, 1234},    {-12.34, -1234}, {0.125, 12},
        {0.375, 38},    {-0.125, -12},    {-0.375, -38},   {2.5 / 100, 2},
        {3.5 / 100, 4}, {1e6, 100000000}, {0.004, 0},      {0.006, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToMoney(c.Value), c.Cents) << c.Value;
    // NaN becomes 0, and values past the Money range clamp to its limits instead of overflowing.
    EXPECT_EQ(FloatToMoney(std::nan("")), 0);
    EXPECT_EQ(FloatToMoney(1e300), std::numeric_limits<Money>::max());
    EXPECT_EQ(FloatToMoney(-1e300), std::numeric_limits<Money>::min());
    EXPECT_DOUBLE_EQ(MoneyToFloat(1234), 12.34);
    EXPECT_DOUBLE_EQ(MoneyToFloat(-5), -0.05);
}

TEST(MoneyUtilsTest, TextToMoneyParsesStraightToCents) {
    struct Case {
        const char* Text;
        const char* Separator;
        const char* Point;
        bool Ok;
        Money Cents;
    };
    // Text goes straight to cents with no double in between. It takes an optional sign and
    // currency sign in either order, trims spaces around the whole, and needs exactly three digits
    // after each separator, though the group before the first separator may be any length, as
    // "1234,567.5" shows. Digits past the second decimal round half to even on the exact digits:
    // "0.015" is 1.5 cents and becomes 2, "0.005" becomes 0, and "0.1251" is above half, giving
    // 13.
    const Case cases[] = {
        {"0", ",", ".", true, 0},
        {"5", ",", ".", true, 500},
        {"-5", ",", ".", true, -500},
        {"+5", ",", ".", true, 500},
        {"-0.05", ",", ".", true, -5},
        {"1,234.50", ",", ".", true, 123450},
        {"1234.5", ",", ".", true, 123450},
        {" 12.3 ", ",", ".", true, 1230},
        {"12.", ",", ".", true, 1200},
        {".5", ",", ".", true, 50},
        {"$1,234.56", ",", ".", true, 123456},
        {"-$0.05", ",", ".", true, -5},
        {"$-0.05", ",", ".", true, -5},
        {"\xA3 12", ",", ".", true, 1200},
        {"1.234,56", ".", ",", true, 123456},
        {"1\xA0"
         "234,56",
         "\xA0", ",", true, 123456},
        {"0.125", ",", ".", true, 12}, // more decimals: halves to even
        {"0.135", ",", ".", true, 14},
        {"0.1251", ",", ".", true, 13},
        {"0.005", ",", ".", true, 0},
        {"0.015", ",", ".", true, 2},
        {"0.0149", ",", ".", true, 1},
        {"-0.125", ",", ".", true, -12},
        {"0.999", ",", ".", true, 100},
        {"92233720368547758.07", ",", ".", true, std::numeric_limits<Money>::max()},
        {"92233720368547758.08", ",", ".", false, 0},
        {"99999999999999999999", ",", ".", false, 0},
        {"", ",", ".", false, 0},
        {"   ", ",", ".", false, 0},
        {"abc", ",", ".", false, 0},
        {"1.2.3", ",", ".", false, 0},
        {"1,,000", ",", ".", false, 0},
        {",100", ",", ".", false, 0},
        {"100,", ",", ".", false, 0},
        {"1,000.5,0", ",", ".", false, 0},
        {"1e5", ",", ".", false, 0},
        {".", ",", ".", false, 0},
        {"-", ",", ".", false, 0},
        {"--5", ",", ".", false, 0},
        {"-$-5", ",", ".", false, 0},
        {"5-", ",", ".", false, 0},
        {"1 000", ",", ".", false, 0},
        {"12,50", ",", ".", false, 0}, // thousands groups hold three digits
        {"1,2345", ",", ".", false, 0},
        {"1,234,567", ",", ".", true, 123456700},
        {"1234,567.5", ",", ".", true, 123456750},
    };
    for (const Case& c : cases) {
        // The amount starts at 777 so a refused text can be seen to leave it alone. The largest
        // Money value parses, while one cent more is refused rather than wrapped.
        Money amount = 777;
        EXPECT_EQ(TextToMoney(c.Text, amount, c.Separator, c.Point), c.Ok) << "'" << c.Text << "'";
        EXPECT_EQ(amount, c.Ok ? c.Cents : 777) << "'" << c.Text << "'";
    }
}

// Text from MoneyToText, with the currency sign, reads back to the same cents for both sign styles
// and for the Money maximum.
TEST(MoneyUtilsTest, TextRoundTripsThroughMoneyToText) {
    for (Money amount : {Money(0), Money(-5), Money(123450), Money(-98765432101),
                         std::numeric_limits<Money>::max()}) {
        for (int country : {0, 2}) {
            std::string text = MoneyToText(1, amount, country, ",", ".");
            Money back = 0;
            EXPECT_TRUE(TextToMoney(text, back, ",", ".")) << text;
            EXPECT_EQ(back, amount) << text;
        }
    }
}

TEST(MoneyUtilsTest, TypedAmountsAreNeverRoundedNorBeyondTheMaximum) {
    struct Case {
        const char* Text;
        TMoneyRead Read;
        Money Cents;
    };
    // ReadMoneyAmount returns TooManyDecimals for any nonzero digit past the second decimal
    // instead of rounding. It returns AboveMaximum for a magnitude past MaxMoneyAmount
    // (10,000,000,000.00) in either sign, and NotAnAmount for text that is not a number. Form is
    // checked before size: twenty nines are AboveMaximum, but with a trailing "x" they are
    // NotAnAmount.
    const Case cases[] = {
        {"1.99", TMoneyRead::Ok, 199},
        {"1.990", TMoneyRead::Ok, 199}, // trailing zeros change nothing
        {"$1,234.5", TMoneyRead::Ok, 123450},
        {"-0.05", TMoneyRead::Ok, -5},
        {"1.999", TMoneyRead::TooManyDecimals, 0},
        {"0.005", TMoneyRead::TooManyDecimals, 0},
        {"0.0001", TMoneyRead::TooManyDecimals, 0},
        {"10,000,000,000.00", TMoneyRead::Ok, MaxMoneyAmount},
        {"-10000000000", TMoneyRead::Ok, -MaxMoneyAmount},
        {"10000000000.01", TMoneyRead::AboveMaximum, 0},
        {"-10000000000.01", TMoneyRead::AboveMaximum, 0},
        {"999,999,999,999.99", TMoneyRead::AboveMaximum, 0},
        {"99999999999999999999", TMoneyRead::AboveMaximum, 0}, // beyond the Money range too
        {"", TMoneyRead::NotAnAmount, 0},
        {"abc", TMoneyRead::NotAnAmount, 0},
        {"12,50", TMoneyRead::NotAnAmount, 0},
        {"99999999999999999999x", TMoneyRead::NotAnAmount, 0},
    };
    for (const Case& c : cases) {
        Money amount = 777;
        EXPECT_EQ(ReadMoneyAmount(c.Text, amount, ",", "."), c.Read) << "'" << c.Text << "'";
        EXPECT_EQ(amount, c.Read == TMoneyRead::Ok ? c.Cents : 777) << "'" << c.Text << "'";
    }
    // The other separators of a locale.
    Money amount = 0;
    // With "." grouping and "," decimals, the digits "567" after "," are three decimals, so the
    // amount is refused rather than rounded.
    EXPECT_EQ(ReadMoneyAmount("1.234,567", amount, ".", ","), TMoneyRead::TooManyDecimals);
    EXPECT_EQ(ReadMoneyAmount("1.234,56", amount, ".", ","), TMoneyRead::Ok);
    EXPECT_EQ(amount, 123456);

    EXPECT_EQ(MaxMoneyAmountText(), "The amount must not be more than 10,000,000,000.00.");
}
