import { useEffect } from "react";
import { appStore } from "@/store";
import { AuditSection } from "./audit-section";
import { ClientSection } from "./client-section";
import { EndpointAccess } from "./endpoint-access";
import { EndpointStatus } from "./endpoint-status";
import { HostPolicySection, PolicySection, RememberedSection } from "./policy-sections";
import { ToolDirectory } from "./tool-directory";

export function McpTab() {
  useEffect(() => void appStore.getState().refreshMcpState(), []);
  return (
    <>
      <EndpointStatus />
      <EndpointAccess />
      <PolicySection />
      <HostPolicySection />
      <RememberedSection />
      <ClientSection />
      <ToolDirectory />
      <AuditSection />
    </>
  );
}
