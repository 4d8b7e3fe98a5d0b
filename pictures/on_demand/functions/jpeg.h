// The functions of libjpeg that the picture code calls, each as ORVANE_ON_DEMAND_FUNCTION(name): the
// stand-ins of library.cpp are made from it. A call the list lacks fails the link of a program that loads
// the library on demand, as an undefined reference: add the function here.

// clang-format off
ORVANE_ON_DEMAND_FUNCTION(jpeg_CreateDecompress)
ORVANE_ON_DEMAND_FUNCTION(jpeg_destroy_decompress)
ORVANE_ON_DEMAND_FUNCTION(jpeg_mem_src)
ORVANE_ON_DEMAND_FUNCTION(jpeg_read_header)
ORVANE_ON_DEMAND_FUNCTION(jpeg_read_scanlines)
ORVANE_ON_DEMAND_FUNCTION(jpeg_start_decompress)
ORVANE_ON_DEMAND_FUNCTION(jpeg_std_error)
// clang-format on
