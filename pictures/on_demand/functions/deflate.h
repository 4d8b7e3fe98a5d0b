// The functions of libdeflate that the picture code calls, each as ORVANE_ON_DEMAND_FUNCTION(name): the
// stand-ins of library.cpp are made from it. A call the list lacks fails the link of a program that loads
// the library on demand, as an undefined reference: add the function here.

// clang-format off
ORVANE_ON_DEMAND_FUNCTION(libdeflate_adler32)
ORVANE_ON_DEMAND_FUNCTION(libdeflate_alloc_compressor)
ORVANE_ON_DEMAND_FUNCTION(libdeflate_crc32)
ORVANE_ON_DEMAND_FUNCTION(libdeflate_free_compressor)
ORVANE_ON_DEMAND_FUNCTION(libdeflate_zlib_compress)
ORVANE_ON_DEMAND_FUNCTION(libdeflate_zlib_compress_bound)
// clang-format on
