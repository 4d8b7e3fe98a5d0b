// The functions of fontconfig that the picture code calls, each as ORVANE_ON_DEMAND_FUNCTION(name): the
// stand-ins of library.cpp are made from it. A call the list lacks fails the link of a program that loads
// the library on demand, as an undefined reference: add the function here.

// clang-format off
ORVANE_ON_DEMAND_FUNCTION(FcConfigSubstitute)
ORVANE_ON_DEMAND_FUNCTION(FcDefaultSubstitute)
ORVANE_ON_DEMAND_FUNCTION(FcFontMatch)
ORVANE_ON_DEMAND_FUNCTION(FcInitLoadConfigAndFonts)
ORVANE_ON_DEMAND_FUNCTION(FcPatternAddBool)
ORVANE_ON_DEMAND_FUNCTION(FcPatternAddInteger)
ORVANE_ON_DEMAND_FUNCTION(FcPatternAddString)
ORVANE_ON_DEMAND_FUNCTION(FcPatternCreate)
ORVANE_ON_DEMAND_FUNCTION(FcPatternDestroy)
ORVANE_ON_DEMAND_FUNCTION(FcPatternGetInteger)
ORVANE_ON_DEMAND_FUNCTION(FcPatternGetString)
ORVANE_ON_DEMAND_FUNCTION(FcWeightFromOpenType)
// clang-format on
