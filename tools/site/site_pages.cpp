#include "site_pages.h"

namespace SitePages {

// The data server writes "TxtG" of "Form1"; the page answers with its message "G" by navigating
// to /dummy/G followed by the field's text with every byte escaped, then empties the field so
// that the same text written again is a new report. A client without a script engine submits
// the form instead and gets the same navigation as a redirect (see site_server.h).
QByteArray BasePage() {
  return R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>wandorel base</title></head>
<body>
<form name="Form1" id="Form1" method="post" action="/base.php">
<textarea name="TxtG" id="TxtG" rows="4" cols="60"></textarea>
</form>
<script>
function escapeAll(text) {
  return Array.from(new TextEncoder().encode(text),
      function (b) { return "%" + b.toString(16).toUpperCase().padStart(2, "0"); }).join("");
}
setInterval(function () {
  var field = document.forms["Form1"].elements["TxtG"];
  if (field.value === "") return;
  var text = field.value;
  field.value = "";
  window.location.href = window.location.protocol + "//" + window.location.host + "/dummy/G" + escapeAll(text);
}, 250);
</script>
</body></html>
)";
}

QByteArray FaqPage() {
  return R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>wandorel FAQs</title></head>
<body>
<h1>wandorel: frequently asked questions</h1>
<h2>The display says the server had no match for its request (634298)</h2>
<p>The relay service knows a data server only after that server has reported to it, which it does
one second after it starts and then every minute. Check that wandorel_server runs, that its
"Mobile Units" list holds the units the display asks for, and that both programs use the same
"Relay Host" and "Relay Port" settings. A server that stops reporting is forgotten after three
minutes.</p>
<h2>Wrong string length (166308)</h2>
<p>The relay's reply was damaged or came from something else listening on the relay port. Wait a
moment and retry; check the "Relay Host" setting.</p>
<h2>The display cannot connect to the server (855711, 855712)</h2>
<p>The display connects to the server's reset port (PortBase - 2) and display port (PortBase - 1).
Both programs must use the same "PortBase", and a firewall between them must let these ports
through.</p>
<h2>No alert mails arrive</h2>
<p>Alert mails need an alert address ("Email/Text Address"). The server sends a test mail when it
starts; the web site's mail gateway writes every mail it accepts to its outbox.</p>
</body></html>
)";
}

}  // namespace SitePages
