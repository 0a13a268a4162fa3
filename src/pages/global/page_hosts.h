#pragma once
// The host that a route's page builder makes for its page: with the purchase sheet
// and the paragraph comments that the page's bottom pop-up may show.

class PageHost;

PageHost* makePageHost();
