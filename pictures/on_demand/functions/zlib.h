// The functions of zlib that the picture code calls, each as ORVANE_ON_DEMAND_FUNCTION(name): the
// stand-ins of library.cpp are made from it. A call the list lacks fails the link of a program that loads
// the library on demand, as an undefined reference: add the function here.

// clang-format off
ORVANE_ON_DEMAND_FUNCTION(deflate)
ORVANE_ON_DEMAND_FUNCTION(deflateBound)
ORVANE_ON_DEMAND_FUNCTION(deflateEnd)
ORVANE_ON_DEMAND_FUNCTION(deflateInit2_)
ORVANE_ON_DEMAND_FUNCTION(deflateSetDictionary)
// clang-format on
