// The functions of libspng that the picture code calls, each as ORVANE_ON_DEMAND_FUNCTION(name): the
// stand-ins of library.cpp are made from it. A call the list lacks fails the link of a program that loads
// the library on demand, as an undefined reference: add the function here.

// clang-format off
ORVANE_ON_DEMAND_FUNCTION(spng_ctx_free)
ORVANE_ON_DEMAND_FUNCTION(spng_ctx_new)
ORVANE_ON_DEMAND_FUNCTION(spng_decode_image)
ORVANE_ON_DEMAND_FUNCTION(spng_decode_row)
ORVANE_ON_DEMAND_FUNCTION(spng_get_ihdr)
ORVANE_ON_DEMAND_FUNCTION(spng_get_row_info)
ORVANE_ON_DEMAND_FUNCTION(spng_set_chunk_limits)
ORVANE_ON_DEMAND_FUNCTION(spng_set_image_limits)
ORVANE_ON_DEMAND_FUNCTION(spng_set_png_buffer)
// clang-format on
