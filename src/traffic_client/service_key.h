// The user's service-key file RealTraffic.lic: a JSON object whose
// "License" member is the key the login sends.
#pragma once

// Writes RealTraffic.lic in the working folder as a template for the user
// to fill in (replacing any file there) and logs that it was created.
// Start-up thread (the settings migration).
void gf_writeServiceKeyTemplate();
