// The functions of Little CMS 2 that the picture code calls, each as ORVANE_ON_DEMAND_FUNCTION(name): the
// stand-ins of library.cpp are made from it. A call the list lacks fails the link of a program that loads
// the library on demand, as an undefined reference: add the function here.

// clang-format off
ORVANE_ON_DEMAND_FUNCTION(cmsBuildGamma)
ORVANE_ON_DEMAND_FUNCTION(cmsCloseProfile)
ORVANE_ON_DEMAND_FUNCTION(cmsCreateContext)
ORVANE_ON_DEMAND_FUNCTION(cmsCreateRGBProfileTHR)
ORVANE_ON_DEMAND_FUNCTION(cmsCreateTransformTHR)
ORVANE_ON_DEMAND_FUNCTION(cmsCreate_sRGBProfileTHR)
ORVANE_ON_DEMAND_FUNCTION(cmsDeleteContext)
ORVANE_ON_DEMAND_FUNCTION(cmsDeleteTransform)
ORVANE_ON_DEMAND_FUNCTION(cmsDoTransform)
ORVANE_ON_DEMAND_FUNCTION(cmsFreeToneCurve)
ORVANE_ON_DEMAND_FUNCTION(cmsGetColorSpace)
ORVANE_ON_DEMAND_FUNCTION(cmsOpenProfileFromMemTHR)
ORVANE_ON_DEMAND_FUNCTION(cmsSetLogErrorHandlerTHR)
// clang-format on
