// The start-up update: asks the server for its manifest and the manifest's signature, and only
// when the publisher signed it downloads every new or newer file into temp\ (a few into the
// Windows folder), checks each one's size and signature, and leaves temp\FileInfo.xml for the
// launcher. A hidden modeless dialog that serves as the message window of its request client.
#pragma once

#include <list>
#include <string>

#include "FileInfo.h"
#include "RequestClient.h"
#include "afxwin.h"

class CUpdateDlg : public CDialog {
 public:
  enum { IDD = 107 };

  CUpdateDlg();
  ~CUpdateDlg() override;

  // Sends the manifest request.
  BOOL OnInitDialog() override;
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);

  // Appends the server's entries that the installed manifest lacks or holds at a lower version.
  static void BuildPendingList(std::list<ManifestRecord>* list, const std::string& installedPath,
                               const std::string& serverText);

  CRequestClient m_client;
  bool m_finished = false;
  std::list<ManifestRecord> m_pending;
  std::string m_serverManifest;
  CString m_label;  // shown by the login dialog's status line
  long m_expectedSize = 0;

 private:
  void OnManifestReply(const CHttpTask& reply);
  void OnManifestSignatureReply(const CHttpTask& reply);
  // The signed manifest's entries that can be placed, or a refusal in the debug log.
  void TakeManifest();
  // False when the operator abandoned the update.
  bool OnDownloadReply(const CHttpTask& reply);
  bool OnSignatureReply(const CHttpTask& reply);
  void StartDownload();
  void RequestSignature();
  bool AcceptDownload(int size);
  enum class Rejection { kSize, kSignature, kNotAProgram, kMove };
  // Asks whether to try the same file again; false when the operator abandons the update.
  bool RejectDownload(Rejection why, int size);
  void ContinueOrFinish();
  void FinishUpdate();

  // The front entry's download: where its file was requested to, and where it belongs.
  std::string m_downloadPath;
  std::string m_finalPath;
  std::string m_url;

  DECLARE_MESSAGE_MAP()
};
