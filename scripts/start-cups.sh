#!/usr/bin/env bash
# Start the print spooler when it is not running and add the PDF-writing queue
# that the printing test prints through. Needs root, or sudo.
#   NERUMBO_CUPS_QUEUE   queue name (default NerumboPDF)
set -euo pipefail

queue=${NERUMBO_CUPS_QUEUE:-NerumboPDF}
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

scheduler_running()
{
    lpstat -r 2>/dev/null | grep -q "scheduler is running"
}

if ! scheduler_running; then
    "${sudo[@]}" mkdir -p /run/cups
    "${sudo[@]}" cupsd
    for _ in $(seq 1 60); do
        scheduler_running && break
        sleep 0.5
    done
    if ! scheduler_running; then
        echo "start-cups: cupsd did not start" >&2
        exit 1
    fi
fi

if ! lpstat -v "$queue" >/dev/null 2>&1; then
    # The PPD that printer-driver-cups-pdf ships, as lpinfo names it.
    model=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF_opt\.ppd/ { print $1; exit }')
    if [ -z "$model" ]; then
        echo "start-cups: no CUPS-PDF driver found (install printer-driver-cups-pdf)" >&2
        exit 1
    fi
    "${sudo[@]}" lpadmin -p "$queue" -E -v cups-pdf:/ -m "$model"
fi
"${sudo[@]}" cupsenable "$queue"
"${sudo[@]}" cupsaccept "$queue"

# Where the queue writes its PDF files, for whoever looks for them.
out=$(awk '$1 == "Out" { print $2 }' /etc/cups/cups-pdf.conf 2>/dev/null || true)
echo "start-cups: queue $queue ready; PDF files go to ${out:-\${HOME\}/PDF} (anonymous jobs: /var/spool/cups-pdf/ANONYMOUS)"
