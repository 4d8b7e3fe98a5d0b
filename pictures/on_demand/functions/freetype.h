// The functions of FreeType that the picture code calls, each as ORVANE_ON_DEMAND_FUNCTION(name): the
// stand-ins of library.cpp are made from it. A call the list lacks fails the link of a program that loads
// the library on demand, as an undefined reference: add the function here.

// clang-format off
ORVANE_ON_DEMAND_FUNCTION(FT_Done_Face)
ORVANE_ON_DEMAND_FUNCTION(FT_Get_Advance)
ORVANE_ON_DEMAND_FUNCTION(FT_Get_Char_Index)
ORVANE_ON_DEMAND_FUNCTION(FT_Get_Glyph_Name)
ORVANE_ON_DEMAND_FUNCTION(FT_Get_Sfnt_Table)
ORVANE_ON_DEMAND_FUNCTION(FT_Init_FreeType)
ORVANE_ON_DEMAND_FUNCTION(FT_Load_Glyph)
ORVANE_ON_DEMAND_FUNCTION(FT_New_Face)
ORVANE_ON_DEMAND_FUNCTION(FT_Outline_Decompose)
ORVANE_ON_DEMAND_FUNCTION(FT_Select_Charmap)
// clang-format on
